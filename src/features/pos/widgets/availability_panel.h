#pragma once

#include "models/product.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;

// Switches a product on or off for sale. "Simpan" sends the ticked value
// even when it was not changed, then asks for the dialog to close.
class AvailabilityPanel : public QWidget
{
    Q_OBJECT

public:
    using ToggleAvailability = std::function<QCoro::Task<void>(bool isAvailable)>;

    AvailabilityPanel(const Product &product, ToggleAvailability onToggleAvailability, QWidget *parent = nullptr);

    bool isAvailable() const { return m_isAvailable; }
    bool saving() const { return m_saving; }
    QCheckBox *checkBox() const { return m_check; }
    QPushButton *saveButton() const { return m_save; }

Q_SIGNALS:
    // The change is done; the dialog around the panel closes.
    void saved();

private:
    static QCoro::Task<void> runSave(QPointer<AvailabilityPanel> self, ToggleAvailability toggle, bool isAvailable);

    ToggleAvailability m_onToggleAvailability;
    bool m_isAvailable = true;
    // Never cleared: the dialog closes once the change is done.
    bool m_saving = false;
    QCheckBox *m_check = nullptr;
    QPushButton *m_save = nullptr;
};
