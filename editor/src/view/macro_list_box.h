#pragma once
// CMacroListBox: the list of macro lines. Fixed item height (the height of
// the alphabet in its font), lines dragged with the mouse to a new place,
// and the block that the selected line opens shaded after each click or
// key release.
#include <QListView>

class MacroLineModel;

class CMacroListBox : public QListView {
    Q_OBJECT

  public:
    CMacroListBox(MacroLineModel& model, QWidget* parent = nullptr);

    MacroLineModel& Model() const { return m_model; }
    // The selected line (0-based), or -1.
    int SelectedLine() const;
    void SelectLine(int row);

    void SetListFont(const QFont& font);
    // The height of every line, from the font.
    int ItemHeight() const;

    int BlockStart() const { return m_blockStart; }
    int BlockEnd() const { return m_blockEnd; }
    // Sets the range from the selected line (or clears it); repaints when
    // a range was or is set.
    void UpdateBlockHighlight();

  signals:
    // A line was dragged from `from` and dropped so that it ends at `to`.
    void lineDropped(int from, int to);
    // A command or template from the browser was dropped: in front of the
    // line now selected, or at the end (`append`) below the last line.
    void catalogueItemDropped(int id, bool append);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // The row in front of which a drop at `position` puts the line.
    int InsertionRow(const QPoint& position) const;
    void EndDrag();

    MacroLineModel& m_model;
    int m_blockStart = -1;
    int m_blockEnd = -1;
    int m_pressedRow = -1;
    QPoint m_pressPosition;
    bool m_dragging = false;
    int m_dropRow = -1;  // the line under the mouse while dragging
};
