/*
 * Settings page for the send-key and execution-step delays and two runtime checkboxes. The delays
 * use CDelaySpinBox, which accepts any whole number typed in. Store then calls CheckDelay, which
 * refuses a delay below kMinDelayMs with a message rather than letting the spin box clamp it
 * silently. When Store refuses, it returns false and leaves values untouched.
 */
#include "options/page_macro.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

// Takes any whole number typed in, so that a wrong one can be refused with
// a reason rather than vanish; the arrows stay within the spin range.
class CDelaySpinBox : public QSpinBox {
  public:
    explicit CDelaySpinBox(const QString& name) {
        setObjectName(name);
        // With the full int range as the limits, the validator never rejects typed text.
        setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }

    // The sum is computed in long long so that value() plus steps cannot overflow near the int
    // limits. The result is clamped into kMinDelayMs to kMaxSpinDelayMs, so a typed value far
    // below kMinDelayMs jumps straight to it on an arrow press.
    void stepBy(int steps) override {
        const long long wanted = static_cast<long long>(value()) + steps;
        setValue(static_cast<int>(std::clamp<long long>(wanted, kMinDelayMs, kMaxSpinDelayMs)));
    }

  protected:
    // Each arrow is disabled at its bound, so a typed value above kMaxSpinDelayMs can only step
    // down.
    StepEnabled stepEnabled() const override {
        StepEnabled enabled = StepNone;
        if (value() < kMaxSpinDelayMs) enabled |= StepUpEnabled;
        if (value() > kMinDelayMs) enabled |= StepDownEnabled;
        return enabled;
    }
};

// The field with its unit after it.
QWidget* WithUnit(QSpinBox* field) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // Zero margins keep the field in line with the other form rows.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    layout->addWidget(new QLabel(QObject::tr("milliseconds")));
    layout->addStretch();
    return row;
}

QCheckBox* NewCheckBox(const QString& text, const QString& name) {
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

}  // namespace

CPageMacro::CPageMacro(QWidget* parent) : COptionsPage(parent) {
    auto* delays = new QGroupBox(tr("Delays"));
    auto* form = new QFormLayout(delays);
    m_keyDelay = new CDelaySpinBox("keyDelay");
    m_stepDelay = new CDelaySpinBox("stepDelay");
    form->addRow(tr("Send key delay:"), WithUnit(m_keyDelay));
    form->addRow(tr("Execution step delay:"), WithUnit(m_stepDelay));

    auto* runtime = new QGroupBox(tr("Runtime options"));
    auto* options = new QVBoxLayout(runtime);
    m_resetValues =
        NewCheckBox(tr("Reset all variables and lists before running macros"), "resetValues");
    m_resetTrace = NewCheckBox(tr("Reset the trace file before running macros"), "resetTrace");
    options->addWidget(m_resetValues);
    options->addWidget(m_resetTrace);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(delays);
    layout->addWidget(runtime);
    layout->addStretch();
}

void CPageMacro::Load(const OptionsValues& values) {
    m_keyDelay->setValue(values.keyDelay);
    m_stepDelay->setValue(values.stepDelay);
    m_resetValues->setChecked(values.resetValues);
    m_resetTrace->setChecked(values.resetTrace);
}

bool CPageMacro::CheckDelay(QSpinBox* field, const QString& what) {
    // Commits text that is still being typed, so value() sees it.
    field->interpretText();
    if (field->value() >= kMinDelayMs) return true;
    QMessageBox::warning(
        this, tr("Orvandel Settings"),
        tr("The %1 cannot be negative: enter %2 or more milliseconds.").arg(what).arg(kMinDelayMs));
    field->setFocus();
    field->selectAll();
    return false;
}

bool CPageMacro::Store(OptionsValues& values) {
    // The key delay is checked first; if it fails, the step delay is not checked and nothing is
    // stored.
    if (!CheckDelay(m_keyDelay, tr("send key delay")) ||
        !CheckDelay(m_stepDelay, tr("execution step delay")))
        return false;
    values.keyDelay = m_keyDelay->value();
    values.stepDelay = m_stepDelay->value();
    values.resetValues = m_resetValues->isChecked();
    values.resetTrace = m_resetTrace->isChecked();
    return true;
}
