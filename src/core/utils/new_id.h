#pragma once

#include <QString>

// A fresh random id for a row or an order: a UUID without braces, the form
// every table and the cloud expect.
QString newId();
