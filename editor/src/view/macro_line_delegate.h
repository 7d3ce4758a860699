#pragma once
// Paints one macro line: its colour by kind (syntax error, comment, label,
// command), a keyword's name in the label colour, and the shading of the
// highlighted block.
#include <QStyledItemDelegate>

class CMacroListBox;

class MacroLineDelegate : public QStyledItemDelegate {
  public:
    explicit MacroLineDelegate(CMacroListBox& list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    CMacroListBox& m_list;
};
