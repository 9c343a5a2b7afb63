#pragma once

#include <QStringList>
#include <QWidget>

// What a page shows in place of itself when the application did not hand it
// the services it needs. That is a fault of the build, never of the data: the
// page that refuses logs it critically, and the composition root stops a
// debug build before any page gets here. The operator reads that the page
// cannot open and whom to call, not an empty page.
class MissingServicesPage : public QWidget
{
    Q_OBJECT

public:
    MissingServicesPage(const QString &pageLabel, const QStringList &missing, QWidget *parent = nullptr);

    const QStringList &missing() const { return m_missing; }

    static QString message();

private:
    QStringList m_missing;
};
