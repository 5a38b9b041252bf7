#pragma once

class QObject;

// A string-based connection (SIGNAL/SLOT texts) made only when both ends have the signal and the method, so that
// a receiver that is not built yet is skipped instead of warned about; unique, so wiring twice adds nothing.
bool connectByName(QObject *sender, const char *signal, QObject *receiver, const char *slot);
