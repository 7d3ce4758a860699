#pragma once
// The wizard's small choosers: pick one entry of a list, pick or type a
// label, pick one of the desktop's windows.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QListWidget;

// A prompt over a list; OK or a double click answers the chosen entry.
class CListChooserDlg : public QDialog {
  public:
    CListChooserDlg(QWidget* parent, const QString& title, const QString& prompt,
                    const QStringList& entries, const QString& current);
    QString Choice() const;
    QListWidget* List() const { return m_list; }

  protected:
    void SetEntries(const QStringList& entries, const QString& current);
    void AddBelowList(QWidget* widget);

  private:
    QListWidget* m_list;
};

// "Labels": the offered labels in a combo box where a new name may be typed.
class CLabelChooserDlg : public QDialog {
  public:
    CLabelChooserDlg(QWidget* parent, const QStringList& labels, const QString& current);
    QString Choice() const;

  private:
    QComboBox* m_labels;
};

// "Active Windows": the titles of the visible top-level windows, sorted;
// owned windows only while "Include child windows in list" is ticked, which
// stays in force for the rest of the process.
class CWindowChooserDlg : public CListChooserDlg {
  public:
    CWindowChooserDlg(QWidget* parent, const QString& current);

  private:
    void Refill();

    QCheckBox* m_children;
    QString m_current;
};

// The sorted titles the window chooser lists.
QStringList ActiveWindowTitles(bool includeChildren);
