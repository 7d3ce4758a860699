#pragma once
// One page of the settings dialog: it shows the values it owns and takes
// them back when the dialog closes with OK.
#include <QWidget>

#include "options/options_values.h"

class COptionsPage : public QWidget {
  public:
    using QWidget::QWidget;

    virtual void Load(const OptionsValues& values) = 0;
    // False (after telling the user why, with the focus on the field) when a
    // field holds what cannot be stored; `values` is then left as it was.
    virtual bool Store(OptionsValues& values) = 0;
};
