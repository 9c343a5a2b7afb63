#pragma once

#include "ui/widgets/qiv_loading_dialog.h"

// The product form's wait while its save reaches the cloud: "Menyimpan..."
// and a grey line under it. Nobody but the form closes it.
class SavingDialog : public QivLoadingDialog
{
    Q_OBJECT

public:
    explicit SavingDialog(QWidget *context);
};
