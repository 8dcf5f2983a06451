#pragma once

#include "db/outcome.h"

#include <QByteArray>
#include <QString>

// The customer pole display on a serial port, driven with the common LED display commands: ESC @ resets
// it, ESC s n lights one of its lamps, ESC Q A with the figure and CR shows the figure. A display that is
// missing or cannot be opened never holds up a sale: the calls return false with a reason.
namespace devices {

// The lamp lit beside the figure.
enum class DisplayLamp
{
    Off = 0,
    Price = 1,
    Total = 2,
    Collect = 3,
    Change = 4,
};

// The serial device of a port: "1" … "9" (or "COM1") are /dev/ttyS0 …; an absolute path such as
// /dev/ttyUSB0 is used as it stands. Empty for anything else.
QString displayDevicePath(const QString& port);

// The bytes that reset the display, light the lamp and show the figure with two decimals ("10.63"). Empty
// when the figure needs more than the display's eight digits.
QByteArray displayCommand(double figure, DisplayLamp lamp);

// Opens the port at the given speed ("9600"), sends the command and closes the port. False with the
// reason in *error.
bool showOnDisplay(const QString& port, const QString& baudRate, double figure, DisplayLamp lamp,
                   QString* error);

// The settings page's display test: the port number, the speed and the test number as typed. Fails with
// "配置不正确，发送命令失败！".
Outcome testDisplay(const QString& port, const QString& baudRate, const QString& figureText);

} // namespace devices
