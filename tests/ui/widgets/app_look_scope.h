#pragma once

#include "ui/widgets/qiv_theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>

// The application's own look (style sheet, palette, font) for one test, so
// sizes measured there are the ones a cashier gets; the plain look returns
// when the scope ends.
class AppLookScope
{
public:
    AppLookScope() : m_sheet(qApp->styleSheet()), m_palette(QApplication::palette()), m_font(QApplication::font())
    {
        QivTheme::apply(*qApp, QivTheme::lightTheme());
    }
    ~AppLookScope()
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }
    AppLookScope(const AppLookScope &) = delete;
    AppLookScope &operator=(const AppLookScope &) = delete;

private:
    QString m_sheet;
    QPalette m_palette;
    QFont m_font;
};
