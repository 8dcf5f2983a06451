#pragma once

#include <QByteArray>
#include <QString>

#include <thread>

// A pseudo-terminal pair standing in for a card reader: the program opens the slave end as its serial
// port; the test plays the reader on the master end.
struct FakeReader
{
    int master = -1;
    int slave = -1;
    QString path;
    std::thread worker;
    QByteArray request;

    FakeReader();
    ~FakeReader();

    // Reads one request (up to its ETX) and sends the answer; an empty answer leaves the request unanswered.
    void answerWith(const QByteArray& answer);

    QString parameters() const;
};

// A request or answer as it goes over the line: STX, body, ETX.
QByteArray readerFrame(const QByteArray& body);
