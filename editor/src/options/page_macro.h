/*
 * Declares the macro settings page; its delay fields are built as a QSpinBox subclass that accepts
 * any typed whole number.
 */
#pragma once
// "Macro": the two delays and the runtime options.
#include "options/options_page.h"

class QCheckBox;
class QSpinBox;

class CPageMacro : public COptionsPage {
    Q_OBJECT

  public:
    explicit CPageMacro(QWidget* parent = nullptr);

    void Load(const OptionsValues& values) override;
    bool Store(OptionsValues& values) override;

  private:
    // True when the field's committed value is at least kMinDelayMs; otherwise it warns and
    // selects the field.
    bool CheckDelay(QSpinBox* field, const QString& what);

    QSpinBox* m_keyDelay = nullptr;
    QSpinBox* m_stepDelay = nullptr;
    QCheckBox* m_resetValues = nullptr;
    QCheckBox* m_resetTrace = nullptr;
};
