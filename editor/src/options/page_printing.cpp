/*
 * Settings page with two checkboxes, one for printing line numbers and one for showing the splash
 * screen, each in its own group box. Load and Store copy both states to and from OptionsValues,
 * and Store always succeeds.
 */
#include "options/page_printing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// The group's layout gives the group ownership of the checkbox.
QGroupBox* GroupOf(const QString& title, QCheckBox* box) {
    auto* group = new QGroupBox(title);
    (new QVBoxLayout(group))->addWidget(box);
    return group;
}

}  // namespace

CPagePrinting::CPagePrinting(QWidget* parent) : COptionsPage(parent) {
    m_printLineNumbers = new QCheckBox(tr("Print line numbers"));
    m_printLineNumbers->setObjectName("printLineNumbers");
    m_showSplashScreen = new QCheckBox(tr("Show the startup splash screen"));
    m_showSplashScreen->setObjectName("showSplashScreen");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupOf(tr("Printing Options"), m_printLineNumbers));
    layout->addWidget(GroupOf(tr("General"), m_showSplashScreen));
    layout->addStretch();
}

void CPagePrinting::Load(const OptionsValues& values) {
    m_printLineNumbers->setChecked(values.printLineNumbers);
    m_showSplashScreen->setChecked(values.showSplashScreen);
}

bool CPagePrinting::Store(OptionsValues& values) {
    values.printLineNumbers = m_printLineNumbers->isChecked();
    values.showSplashScreen = m_showSplashScreen->isChecked();
    return true;
}
