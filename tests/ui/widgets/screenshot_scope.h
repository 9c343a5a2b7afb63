#pragma once

#include "ui/widgets/qiv_theme.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QPalette>
#include <QWidget>

// Screens as a cashier sees them, for looking at by eye: the application's
// theme at the size of a small till screen, saved as PNG files into the
// folder named by QIV_UI_SCREENSHOTS. Without that variable nothing is
// themed or saved and the caller skips.
class ScreenshotScope
{
public:
    static constexpr int kWidth = 1366;
    static constexpr int kHeight = 768;

    ScreenshotScope()
        : m_folder(qEnvironmentVariable("QIV_UI_SCREENSHOTS")),
          m_sheet(qApp->styleSheet()),
          m_palette(QApplication::palette()),
          m_font(QApplication::font())
    {
        if (enabled()) {
            QDir().mkpath(m_folder);
            QivTheme::apply(*qApp, QivTheme::lightTheme());
        }
    }
    ~ScreenshotScope()
    {
        if (!enabled())
            return;
        qApp->setStyleSheet(m_sheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }
    ScreenshotScope(const ScreenshotScope &) = delete;
    ScreenshotScope &operator=(const ScreenshotScope &) = delete;

    bool enabled() const { return !m_folder.isEmpty(); }
    bool save(QWidget *widget, const QString &name) const
    {
        return widget->grab().save(QDir(m_folder).filePath(name + QStringLiteral(".png")));
    }

private:
    QString m_folder;
    QString m_sheet;
    QPalette m_palette;
    QFont m_font;
};
