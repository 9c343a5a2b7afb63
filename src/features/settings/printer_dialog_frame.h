#pragma once

#include "features/settings/printing_icons.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QDialog;
class QPushButton;
class QVBoxLayout;

// The top and bottom of every printer dialog: a title row (with the
// dialog's picture where it has one) and a closing row of "Batal" and the
// dialog's own buttons, so the add flow's steps and the configuration look
// like one family.
class PrinterDialogFrame
{
public:
    PrinterDialogFrame() = delete;

    // The widest a printer dialog's card grows.
    static constexpr int kCardWidth = 420;

    struct TitleIcon
    {
        PrintingIcons::Shape shape;
        QColor colour;
    };

    // Also names the window after the title.
    static void addTitle(QVBoxLayout *column, QDialog *dialog, const QString &title,
        const std::optional<TitleIcon> &icon = std::nullopt, const char *objectName = nullptr);
    // "Batal" (rejects) and then `after`, right-aligned; `leading`, when
    // given, sits alone at the left. Answers the "Batal" button.
    static QPushButton *addActions(
        QVBoxLayout *column, QDialog *dialog, const QList<QPushButton *> &after = {}, QPushButton *leading = nullptr);
};
