#pragma once
// CWelcomeDlg: the QuickStart dialog, "Welcome to Orvandel", shown once
// after the first start and from Help > QuickStart.
#include <QDialog>

class QButtonGroup;

class CWelcomeDlg : public QDialog {
    Q_OBJECT

  public:
    enum Choice { kGettingStarted, kWhatsNew, kHelloWorld, kWelcomeSample, kNothing };

    explicit CWelcomeDlg(QWidget* parent);
    Choice Chosen() const;

  private:
    QButtonGroup* m_choices;
};
