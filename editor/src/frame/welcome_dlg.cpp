/*
 * Builds the QuickStart dialog as an intro, five radio buttons in one exclusive button group and
 * OK/Cancel; Chosen reads the checked button's id back as a Choice.
 */
#include "frame/welcome_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CWelcomeDlg::CWelcomeDlg(QWidget* parent) : QDialog(parent), m_choices(new QButtonGroup(this)) {
    setWindowTitle("Welcome to Orvandel");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "If this is the first time you've used this product, choose one of the following to "
        "help you get started quickly.",
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    const char* const texts[] = {
        "View the \"Getting Started\" section of the help file",
        "Show me the \"What's New\" section of the help file",
        "Open the \"Hello World\" tutorial in the help file",
        "Launch the \"Welcome\" sample macro",
        "Thanks, but I know what I'm doing",
    };
    // Ids run from kGettingStarted upward in text order, so the texts must stay in the order of
    // the Choice enumerators.
    int id = kGettingStarted;
    for (const char* text : texts) {
        auto* radio = new QRadioButton(text, this);
        m_choices->addButton(radio, id++);
        layout->addWidget(radio);
    }
    // Pre-checking the first option gives Chosen a checked id to return even if the user clicks
    // nothing.
    m_choices->button(kGettingStarted)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CWelcomeDlg::Choice CWelcomeDlg::Chosen() const {
    // Reports the selection only; whether OK or Cancel closed the dialog comes from exec.
    return static_cast<Choice>(m_choices->checkedId());
}
