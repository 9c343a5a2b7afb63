#pragma once

class QDialog;
class QPushButton;
class QString;
class QToolButton;
class QWidget;

// The pieces the timed-billing sheets share, so their steppers and close
// buttons look and act alike.
namespace BillingSheetParts {

// A square "−" / "+" button of a minutes stepper.
QPushButton *stepButton(const QString &text, const QString &objectName, QWidget *parent);
// The round close button of a sheet's title row; it rejects `sheet`.
QToolButton *closeButton(QDialog *sheet, QWidget *parent);

} // namespace BillingSheetParts
