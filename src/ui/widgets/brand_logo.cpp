/*
 * Fills a label with the logo, trying the Qt resource first and the executable's folder second,
 * and falls back to styled text when neither loads. m_showsImage becomes true only on the image
 * path.
 */
#include "ui/widgets/brand_logo.h"

#include "ui/widgets/qiv_theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>

BrandLogo::BrandLogo(int width, QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    const QString asset = QString::fromLatin1(kAsset);
    // A resource when one is compiled in, else beside the executable.
    QPixmap image(QStringLiteral(":/") + asset);
    if (image.isNull())
        image.load(QDir(QCoreApplication::applicationDirPath()).filePath(asset));
    if (!image.isNull()) {
        setPixmap(image.scaledToWidth(width, Qt::SmoothTransformation));
        m_showsImage = true;
        return;
    }
    setText(QStringLiteral("Braxmoor"));
    setFont(QivTheme::displayFont(32, QFont::ExtraBold));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QivTheme::primary());
    setPalette(palette);
    // A style sheet set higher up would win over the palette, so the colour is given in both.
    setStyleSheet(QStringLiteral("color: %1;").arg(QivTheme::primary().name()));
}
