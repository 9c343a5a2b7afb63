#pragma once

#include "models/print_job_record.h"

#include <QWidget>

class MultiPrinterManager;
class QLabel;
class QPushButton;
class QVBoxLayout;

// "Antrian Cetak": the newest jobs of the printer manager's queue, with
// cancelling a job that still waits or gave up and clearing finished ones.
// It keeps no state of its own: every redraw reads the queue again, and it
// does not follow the queue worker by itself.
class PrintQueuePage : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // Required.
        MultiPrinterManager *printers = nullptr;
    };

    explicit PrintQueuePage(Collaborators collaborators, QWidget *parent = nullptr);

    // Reads the queue again and rebuilds the rows.
    void refresh();

private:
    void cancelJob(const QString &jobId);
    void clearFinished();
    QWidget *buildTile(const PrintJobRecord &job);

    Collaborators m_collaborators;
    QLabel *m_activeCount = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
};
