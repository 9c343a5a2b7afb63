/*
 * Declares the dialog that asks how a new printer is connected and keeps the answer for its
 * opener.
 */
#pragma once

#include "features/settings/printing_icons.h"

#include "ui/widgets/qiv_modal_barrier.h"

// "Tipe Koneksi": LAN / Wi-Fi or a printer installed in the spooler.
class ConnectionTypeDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    enum class Choice { none, lan, usb };

    explicit ConnectionTypeDialog(QWidget *parent = nullptr);

    Choice choice() const { return m_choice; }

private:
    QWidget *buildConnectionOption(const QString &name, PrintingIcons::Shape icon, const QString &title,
        const QString &subtitle, const QColor &accent, Choice choice);

    // Stays none until a tile is clicked, so an opener can tell that nothing was picked.
    Choice m_choice = Choice::none;
};
