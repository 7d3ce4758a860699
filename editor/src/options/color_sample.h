#pragma once
// A line of sample text painted in one of the editor's colours, on the
// window's background or on a colour of its own (the logic-block sample).
#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>

class CColorSample : public QWidget {
    Q_OBJECT

  public:
    CColorSample(const QString& text, QWidget* parent = nullptr);

    void SetTextColor(const QColor& color);
    void SetBackground(std::optional<QColor> color);
    void SetSampleFont(const QFont& font);
    QColor TextColor() const { return m_text; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_sample;
    QColor m_text;
    std::optional<QColor> m_background;
    QFont m_font;
};
