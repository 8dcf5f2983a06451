#pragma once

#include "db/outcome.h"

#include <QString>

#include <array>
#include <atomic>
#include <memory>

class QSerialPort;

// The member card reader/writer on a serial line. Three calls, each returning 1 for success and an error
// code otherwise, as the settings page's tests show them after "错误返回值：":
//
//   open(parameters)          "port,baud,parity,data bits,stop bits", e.g. "1,9600,n,8,1"
//   readTrack(buffer, track)  the card's track into a 301-character buffer, zero-terminated
//   writeTrack(buffer, track) the zero-terminated text of the buffer onto the card's track
//
// Ports: "1" … "5" (or "COM1" …; the settings offer 1 to 5) are /dev/ttyS0 … /dev/ttyS4; an absolute path
// such as /dev/ttyUSB0 is used as it stands.
//
// The line protocol (8-bit bytes; STX = 0x02, ETX = 0x03):
//   read request   STX 'R' track-digit ETX          answer  STX status data ETX
//   write request  STX 'W' track-digit data ETX     answer  STX status ETX
// The status is the digit '0' when the reader did what was asked; another digit d is the reader's own
// refusal (no card swiped, write failed …) and comes back as the code 10 + d. Every answer has to be
// complete within the reader's timeout, so a missing or silent reader gives an error code, never a hang.
namespace devices {

// A card's track as the reader hands it over: at most 300 characters and always a terminating zero.
using CardBuffer = std::array<char, 301>;

// The text of a buffer up to its first zero character.
QString cardBufferText(const CardBuffer& buffer);
// A buffer holding the text (its first 300 bytes, UTF-8), zero-filled after it.
CardBuffer cardBufferOf(const QString& text);

// The codes besides 1 (success) the calls return.
enum CardReaderCode : int
{
    cardOk = 1,
    cardBadParameters = -1, // the parameter text names no port, speed or framing we know
    cardPortFailed = -2,    // the port could not be opened or set up
    cardNotOpen = -3,       // read or write before a successful open
    cardBadTrack = -4,      // the track is not 1, 2 or 3
    cardTimeout = -5,       // no complete answer within the timeout
    cardBadAnswer = -6,     // the answer does not follow the protocol
    cardSendFailed = -7,    // the request could not be sent
    cardCancelled = -8,     // the operator stopped the wait
    cardReaderStatus = 10,  // plus the reader's refusal digit
};

// The serial device of a reader port text, or an empty text for a name that is neither.
QString cardReaderDevicePath(const QString& port);

// The parameter text for the configured port and speed: "1,9600,n,8,1".
QString cardReaderParameters(const QString& port, const QString& baudRate);

class CardReader
{
public:
    CardReader();
    ~CardReader();
    CardReader(const CardReader&) = delete;
    CardReader& operator=(const CardReader&) = delete;

    // How long an answer may take, in milliseconds (a read waits for the card to be swiped).
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    int timeout() const { return m_timeout; }
    // While the flag is set, a wait for the reader ends at once with cardCancelled. The reader may then
    // be used from a thread of its own, with the flag set from the window's.
    void setCancelFlag(const std::atomic_bool* cancelled) { m_cancelled = cancelled; }

    // Opens (or reopens) the port; the reader stays open until the next open or the end.
    int open(const QString& parameters);
    // buffer is zeroed first; on success it holds the track's data, zero-terminated.
    int readTrack(CardBuffer& buffer, int track);
    int writeTrack(const CardBuffer& buffer, int track);
    void close();

private:
    int request(const QByteArray& body, QByteArray* data);
    bool cancelled() const { return m_cancelled && m_cancelled->load(); }

    std::unique_ptr<QSerialPort> m_port;
    int m_timeout = 5000;
    const std::atomic_bool* m_cancelled = nullptr;
};

// What a screen shows while it waits on the reader.
inline const QString readingCardText = QStringLiteral("正在读卡，请刷卡……");
inline const QString writingCardText = QStringLiteral("正在写卡，请将卡放在读写器上……");

// The three calls below open the port, talk to the reader and close the port again, all in the thread
// that calls them.

// "读卡测试" of the settings page with the port, speed and track shown there. Done with "返回数据：" and
// the card's text, or refused with "错误返回值：" and the code.
Outcome testCardRead(CardReader& reader, const QString& port, const QString& baudRate, const QString& track);
// "写卡测试": writes the typed content. An empty (trimmed) content is refused with "请输入测试内容！".
// Done with "返回数据" and the written text, or refused with "错误返回值：" and the code.
Outcome testCardWrite(CardReader& reader, const QString& port, const QString& baudRate, const QString& track,
                      const QString& content);
// Writes a member's card number onto a card with the shop's reader settings (fcardcom, fcardbo, fcardno).
// Done with "写卡成功！", or refused with "错误返回值：" and the code.
Outcome writeMemberCard(CardReader& reader, const QString& cardNumber);

} // namespace devices
