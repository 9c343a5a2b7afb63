#pragma once

#include "features/settings/printing_settings_state.h"

#include <QWidget>

class QFrame;
class QVBoxLayout;

// "Tampilan Struk & Biaya": what a receipt and a kitchen ticket look like,
// the stored footer switch, and the order engine's tax and service-charge
// switches, which only owners and managers may change.
class ReceiptAndFeesPage : public QWidget
{
    Q_OBJECT

public:
    using Collaborators = PrintingSettingsCollaborators;

    explicit ReceiptAndFeesPage(PrintingSettingsState &state, Collaborators with, QWidget *parent = nullptr);

private:
    void redraw();
    QWidget *buildReceiptCard();
    QWidget *buildChargesCard();
    QWidget *buildReceiptPreview();
    QWidget *buildKitchenReceiptPreview();
    QWidget *buildToggleRow(const QString &name, const QString &label, bool value, std::function<void(bool)> onChange);
    QFrame *previewCard(const QString &name, bool alignCentre, QVBoxLayout *&column);

    PrintingSettingsState &m_state;
    Collaborators m_with;
    QWidget *m_content = nullptr;
};
