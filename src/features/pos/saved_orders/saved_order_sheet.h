#pragma once

#include "ui/widgets/bottom_sheet.h"

class SavedOrderDetail;

// The nota of a held order in a sheet rising from the bottom of the window,
// for the narrow layout: full width, rounded top corners, opening at 85 %
// of the height; its handle drags it between 50 % and 95 %. A tap on the
// dimmed part closes it.
class SavedOrderSheet : public BottomSheet
{
    Q_OBJECT

public:
    static constexpr double kInitialHeight = 0.85;
    static constexpr double kMinHeight = 0.5;
    static constexpr double kMaxHeight = 0.95;

    // Takes the detail; `context` finds the window the sheet covers.
    SavedOrderSheet(QWidget *context, SavedOrderDetail *detail);

    SavedOrderDetail *detail() const { return m_detail; }

private:
    SavedOrderDetail *m_detail = nullptr;
};
