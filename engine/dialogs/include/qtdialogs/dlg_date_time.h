#pragma once
// Chooses a date and a time; either picker may be disabled.
#include <QDialog>
#include <string>

#include "engine/dialog_host.h"

class QDateEdit;
class QLabel;
class QTimeEdit;

class CDlgDateTime final : public QDialog {
  public:
    explicit CDlgDateTime(const std::string& caption, QWidget* parent = nullptr);

    void SetPrompt(const std::string& prompt);
    // Presets both pickers and enables the parts asked for.
    void SetMoment(const DialogDateTime& moment, DateTimeParts parts);
    // kIdOk or kIdCancel.
    int DoModal();
    // The moment given to SetMoment with the enabled parts as picked.
    DialogDateTime Moment() const;

  private:
    QLabel* m_prompt;
    QDateEdit* m_date;
    QTimeEdit* m_time;
    DialogDateTime m_given;
};
