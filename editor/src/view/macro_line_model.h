#pragma once
// The macro list's model: works directly on the document's lines, so the
// document is always in step with what the list shows. Every change sets
// the document's modified flag.
#include <QAbstractListModel>
#include <string>
#include <vector>

class COrvdlDoc;

class MacroLineModel : public QAbstractListModel {
    Q_OBJECT

  public:
    explicit MacroLineModel(COrvdlDoc& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<std::string>& Lines() const;
    int LineCount() const;

    void ReplaceLine(int row, std::string text);
    void InsertLines(int row, const std::vector<std::string>& lines);
    void RemoveLine(int row);
    // Takes the line out and puts it at `to` (an index after the removal).
    void MoveLine(int from, int to);
    // The document's lines were replaced as a whole.
    void Reload();

  private:
    void Changed();
    COrvdlDoc& m_document;
};
