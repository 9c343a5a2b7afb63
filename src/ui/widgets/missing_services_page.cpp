/*
 * Centres a page's label and a fixed explanation in the space the page would have filled. The
 * names of the missing services are stored for callers to read through missing() and are not shown
 * on screen.
 */
#include "ui/widgets/missing_services_page.h"

#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QVBoxLayout>

MissingServicesPage::MissingServicesPage(const QString &pageLabel, const QStringList &missing, QWidget *parent)
    : QWidget(parent), m_missing(missing)
{
    setObjectName(QStringLiteral("missingServicesPage"));
    setAccessibleName(pageLabel);
    auto *column = new QVBoxLayout(this);
    // Equal stretches above and below keep the two labels in the vertical middle.
    column->addStretch(1);
    auto *title = new QLabel(pageLabel, this);
    title->setObjectName(QStringLiteral("missingServicesTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QivTheme::titleStyle(16));
    column->addWidget(title);
    auto *line = new QLabel(message(), this);
    line->setObjectName(QStringLiteral("missingServicesMessage"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(QivTheme::danger().name()));
    column->addWidget(line);
    column->addStretch(1);
}

// Static, so the text can be had without building a page. It says in Indonesian that the
// application is not completely installed, and to restart it or contact support.
QString MissingServicesPage::message()
{
    return QStringLiteral("Halaman ini tidak dapat dibuka: aplikasi tidak terpasang dengan lengkap. "
                          "Tutup dan buka kembali aplikasi, atau hubungi dukungan jika masih terjadi.");
}
