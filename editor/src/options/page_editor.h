#pragma once
// "Editor": the five syntax colours with their samples, the external
// editor and the view font (which "Fonts..." stores at once).
#include <array>

#include "options/options_page.h"

class CColorSample;
class QLineEdit;

class CPageEditor : public COptionsPage {
    Q_OBJECT

  public:
    explicit CPageEditor(QWidget* parent = nullptr);

    void Load(const OptionsValues& values) override;
    bool Store(OptionsValues& values) override;

    // The colour the dialog answers replaces the slot's colour.
    void ChooseColor(std::size_t slot);
    void ChooseEditor();
    void ChooseFont();

  private:
    static constexpr std::size_t kSlotCount = 5;
    void ShowColors();
    QWidget* BuildColorGroup();
    QWidget* BuildEditorGroup();

    EditorColors m_colors;
    std::array<CColorSample*, kSlotCount> m_samples{};
    QLineEdit* m_editor = nullptr;
};
