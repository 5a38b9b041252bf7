#pragma once

// Sleep and power-off requests to the login manager (org.freedesktop.login1 on the system bus, whose
// address DBUS_SYSTEM_BUS_ADDRESS may name). The request is sent without waiting for an answer: the
// login manager and its policy decide. Nothing runs a shell.

enum class PowerCommand { Suspend, PowerOff };

// False when the system bus cannot be reached or the message cannot be sent.
bool sendPowerCommand(PowerCommand command);
