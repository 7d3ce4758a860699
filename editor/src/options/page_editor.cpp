/*
 * Settings page for five syntax-highlighting colours, the external macro editor and the view font.
 * The kSlots table drives both building and painting: a slot's index picks its sample widget and
 * its button, and a pointer to member picks the EditorColors field it edits. Load copies the
 * colours into m_colors and repaints, ChooseColor edits that copy, and Store writes the copy and
 * the editor path back. The font is the exception: ChooseFont saves it at once through
 * SaveViewFont.
 */
#include "options/page_editor.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "options/color_sample.h"

namespace {

// One table row: the suffix for object names, the sample text, the tooltip that also titles the
// colour dialog, and the EditorColors field the slot edits.
struct ColorSlot {
    const char* name;
    const char* sample;
    const char* tooltip;
    ColorRef EditorColors::*member;
};

// Index of the "blocks" row in kSlots, which ShowColors paints differently; it must follow the
// table order.
constexpr std::size_t kBlocksSlot = 4;
// The order sets the grid rows and the m_samples indices, so the size must equal kSlotCount, which
// sizes m_samples.
constexpr std::array<ColorSlot, 5> kSlots = {{
    {"command", "MessageBox(\"Success\")", "Choose command color", &EditorColors::command},
    {"label", ":ErrorHandler", "Choose label color", &EditorColors::label},
    {"comment", "// Transfer the files", "Choose comment color", &EditorColors::comment},
    {"syntax", "MassageBox(\"Did I spell this right?\")", "Choose error color",
     &EditorColors::syntax},
    {"blocks", "If(MoreThan(%CHECK,3))", "Choose blocks color", &EditorColors::blocks},
}};

// Red goes in the low byte, green in the next and blue in the third: QColor(0x12, 0x34, 0x56)
// packs to 0x563412.
constexpr int kRedShift = 0, kGreenShift = 8, kBlueShift = 16;

// Alpha is dropped; only the three channels are packed.
ColorRef ToColorRef(const QColor& color) {
    return static_cast<ColorRef>(color.red()) << kRedShift |
           static_cast<ColorRef>(color.green()) << kGreenShift |
           static_cast<ColorRef>(color.blue()) << kBlueShift;
}

}  // namespace

CPageEditor::CPageEditor(QWidget* parent) : COptionsPage(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildColorGroup());
    layout->addWidget(BuildEditorGroup());
    auto* fonts = new QPushButton(tr("Fonts..."));
    fonts->setObjectName("fonts");
    connect(fonts, &QPushButton::clicked, this, &CPageEditor::ChooseFont);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(fonts);
    fontRow->addStretch();
    layout->addLayout(fontRow);
    layout->addStretch();
}

// The lambda captures the slot index by value, so each button opens the dialog for its own row.
// The samples start with the view font read from the settings.
QWidget* CPageEditor::BuildColorGroup() {
    auto* group = new QGroupBox(tr("Syntax highlighting"));
    auto* grid = new QGridLayout(group);
    const QFont viewFont = LoadViewFont();
    for (std::size_t slot = 0; slot < kSlots.size(); ++slot) {
        const int row = static_cast<int>(slot);
        m_samples[slot] = new CColorSample(QString::fromUtf8(kSlots[slot].sample));
        m_samples[slot]->setObjectName(QString("sample_") + kSlots[slot].name);
        m_samples[slot]->SetSampleFont(viewFont);
        auto* button = new QPushButton(tr("Color..."));
        button->setObjectName(QString("color_") + kSlots[slot].name);
        button->setToolTip(tr(kSlots[slot].tooltip));
        connect(button, &QPushButton::clicked, this, [this, slot] { ChooseColor(slot); });
        grid->addWidget(m_samples[slot], row, 0);
        grid->addWidget(button, row, 1);
    }
    // Spare width goes to the samples, not the buttons.
    grid->setColumnStretch(0, 1);
    return group;
}

QWidget* CPageEditor::BuildEditorGroup() {
    auto* group = new QGroupBox(tr("External macro editor"));
    auto* row = new QHBoxLayout(group);
    m_editor = new QLineEdit;
    m_editor->setObjectName("editor");
    auto* browse = new QPushButton(tr("..."));
    browse->setObjectName("browse_editor");
    browse->setToolTip(tr("Choose editor"));
    connect(browse, &QPushButton::clicked, this, &CPageEditor::ChooseEditor);
    row->addWidget(m_editor, 1);
    row->addWidget(browse);
    return group;
}

void CPageEditor::Load(const OptionsValues& values) {
    // The page edits this copy; nothing reaches values until Store.
    m_colors = values.colors;
    m_editor->setText(QString::fromStdString(values.editor));
    ShowColors();
}

bool CPageEditor::Store(OptionsValues& values) {
    values.colors = m_colors;
    values.editor = m_editor->text().toStdString();
    return true;
}

// Each sample shows its own colour on no background, except blocks, which shows the command colour
// on the blocks colour.
void CPageEditor::ShowColors() {
    for (std::size_t slot = 0; slot < kSlots.size(); ++slot) {
        const bool blocks = slot == kBlocksSlot;
        // The logic-block sample shows command text on the blocks colour.
        const ColorRef text = blocks ? m_colors.command : m_colors.*kSlots[slot].member;
        m_samples[slot]->SetTextColor(ToQColor(text));
        m_samples[slot]->SetBackground(blocks ? std::optional(ToQColor(m_colors.blocks))
                                              : std::nullopt);
    }
}

// The slot indexes kSlots and m_samples unchecked, so it must be below kSlots.size(). Cancel
// leaves the colour as it was.
void CPageEditor::ChooseColor(std::size_t slot) {
    ColorRef& color = m_colors.*kSlots[slot].member;
    QColorDialog dialog(ToQColor(color), this);
    dialog.setWindowTitle(tr(kSlots[slot].tooltip));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    color = ToColorRef(dialog.selectedColor());
    ShowColors();
}

void CPageEditor::ChooseEditor() {
    const QString chosen = QFileDialog::getOpenFileName(
        this, tr("Choose editor"), QFileInfo(m_editor->text()).absolutePath(),
        tr("Programs (*);;All Files (*)"), nullptr, QFileDialog::DontUseNativeDialog);
    // A cancelled dialog answers an empty string, which keeps the current path.
    if (!chosen.isEmpty()) m_editor->setText(chosen);
}

void CPageEditor::ChooseFont() {
    QFontDialog dialog(LoadViewFont(), this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    // Stored at once, whether the settings close with OK or not.
    SaveViewFont(dialog.selectedFont());
    // Repaints every sample in the chosen font so the samples match the view.
    for (CColorSample* sample : m_samples) sample->SetSampleFont(dialog.selectedFont());
}
