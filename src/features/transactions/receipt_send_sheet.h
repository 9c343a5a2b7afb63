#pragma once

#include "ui/widgets/bottom_sheet.h"

// "Kirim Struk": WhatsApp or e-mail, over the detail view, which stays open.
// A choice closes the sheet before it is acted on; any other way of closing
// sends nothing.
class ReceiptSendSheet : public BottomSheet
{
    Q_OBJECT

public:
    explicit ReceiptSendSheet(QWidget *context);

Q_SIGNALS:
    void whatsAppChosen();
    void emailChosen();
};
