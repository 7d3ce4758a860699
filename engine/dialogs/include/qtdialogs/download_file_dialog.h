#pragma once
// The window of a running download: the URL and the file, a bar (moving to
// and fro while the size is not known), the bytes so far and a Cancel button
// that only raises a flag; the download itself decides when it ends.
#include <QWidget>
#include <cstdint>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

class CDownloadFileDialog final : public QWidget {
  public:
    CDownloadFileDialog(const std::string& url, const std::string& file);

    // Shows the window without taking the focus from the program a macro
    // may be typing into.
    void ShowWithoutFocus();
    void SetProgress(std::uint64_t received, std::int64_t total);
    bool IsCancelled() const { return m_cancelled; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QLabel* m_from;
    QLabel* m_to;
    QProgressBar* m_bar;
    QLabel* m_amount;
    QPushButton* m_cancel;
    bool m_cancelled = false;
};

// "1.5 MB of 3.0 MB", "700 KB", "12 bytes": what the window says of a size.
std::string DescribeDownloadAmount(std::uint64_t received, std::int64_t total);
