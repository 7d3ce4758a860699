#pragma once
// One parameter of the Command Wizard: its label and the input its
// descriptor asks for (an entry, an entry with a browse button, or a pick
// list of option words).
#include <QString>

#include "engine/catalogue.h"
#include "engine/input_aids.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

class CParamRow {
  public:
    // Adds the row's widgets to `grid` at `row`; n counts from 1.
    CParamRow(QWidget* parent, QGridLayout* grid, int row, int n);

    // Shapes the row for the descriptor and shows `text` in it. A kind of 0
    // hides the whole row.
    void Setup(const OV_COMMAND& command, int n, const QString& text);
    void Hide();

    // The value of the visible input (the list's choice when the list shows).
    QString Text() const;
    void SetText(const QString& text);
    bool Exists() const { return m_descriptor != 0; }
    bool Required() const { return m_required; }
    const InputAid& Aid() const { return m_aid; }

    QLineEdit* Edit() const { return m_edit; }
    QComboBox* List() const { return m_list; }
    QToolButton* Browse() const { return m_browse; }

  private:
    void FillList(const QString& text);

    QLabel* m_label;
    QLineEdit* m_edit;
    QComboBox* m_list;
    QToolButton* m_browse;
    OV_PARAMDESC m_descriptor = 0;
    bool m_required = false;
    InputAid m_aid;
};
