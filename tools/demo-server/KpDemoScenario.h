#ifndef KPDEMOSCENARIO_H
#define KPDEMOSCENARIO_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include <mutex>

// Scripted misbehaviour of the demo order server, read from "<data>/scenario.txt" before
// every call, so a test (or a person trying the program) can change it while the server runs.
//
// One rule per line, fields separated by "|"; blank lines and lines starting with "#" are
// skipped:
//     operation|action|value|text|times
// operation  an order-server operation ("openSessionLight"), "GET /files/<name>" for a file
//            download, or "*" for every SOAP operation
// action     code          answer return code `value` with the message `text`, nothing else
//            codesession   the same, with a session ID in the answer (session openings)
//            fault         a SOAP fault with fault code `value` and fault string `text`
//            noreturncode  an answer without return code
//            drop          close the connection without an answer
//            delay         wait `value` seconds, then answer as usual
//            lost          act as usual, then close the connection instead of answering (the
//                          answer lost after the server acted)
//            http          HTTP status `value`; for a file download `text` is the Location of
//                          a 301/302 or the body of any other status
//            addresses     relocator and server list: the four addresses in `text`,
//                          separated by blanks
//            stall         file download: send the header and half the file, then wait
//                          `value` seconds and close
//            files         getNextFiles: name the files in `text` (separated by blanks)
//            die           setFileDIME: the process ends (as if killed) once `value` files
//                          are stored since its start, before the last one is answered;
//                          with `text` "inside" it ends while the next file comes in
// times      how many calls the rule answers (empty: every call)
// The first rule of the operation that has calls left answers.
struct KpDemoScript
{
    enum Action { None, Code, CodeWithSession, Fault, NoReturnCode, Drop, Delay, Http, Addresses, Stall, Die, Files, Lost };
    Action action = None;
    QString value;
    QString text;
};

class KpDemoScenario
{
public:
    explicit KpDemoScenario(const QString &path) : myPath(path) {}
    KpDemoScript next(const QString &operation);
    // The rule that would answer the operation now, without counting a call.
    KpDemoScript peek(const QString &operation);

private:
    KpDemoScript find(const QString &operation, bool count);

    std::mutex myLock;
    QString myPath;
    QByteArray myContent; // the file as last read; the use counts start again when it changes
    QVector<int> myUsed;
};

#endif // KPDEMOSCENARIO_H
