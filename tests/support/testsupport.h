/*
 * Test helpers that turn the engine's run-time errors into test outcomes and fingerprint files on
 * disk. GV_TRY fails the current test when its statement throws a RuntimeError, and
 * GV_EXPECT_ERROR fails it unless the statement throws one with the expected number. A statement
 * that throws nothing leaves the recorded number at 0, which fails any nonzero expectation.
 * Exceptions of other types pass through both macros uncaught. Each macro body sits in
 * do/while(false), so a use reads as a single statement, even after an if. fileHash gives a
 * SHA-256 digest for comparing a file's contents before and after a step.
 */
#pragma once

#include "runtime/engine/runtimeerror.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QTest>

// Runs a statement; a run-time error fails the test and shows its number, text and the
// engine's own words.
#define GV_TRY(statement)                                                                                  \
    do {                                                                                                   \
        try {                                                                                              \
            statement;                                                                                     \
        } catch (const garvelo::RuntimeError &gvError) {                                                   \
            QFAIL(qPrintable(QStringLiteral("run-time error %1: %2 [%3]")                                  \
                                 .arg(gvError.number())                                                    \
                                 .arg(gvError.description(), gvError.detail())));                          \
        }                                                                                                  \
    } while (false)

// Runs a statement that must raise the run-time error numbered `gvExpected`.
#define GV_EXPECT_ERROR(gvExpected, statement)                                                                 \
    do {                                                                                                   \
        int gvGot = 0;                                                                                     \
        QString gvText;                                                                                    \
        try {                                                                                              \
            statement;                                                                                     \
        } catch (const garvelo::RuntimeError &gvError) {                                                   \
            gvGot = gvError.number();                                                                      \
            gvText = gvError.description();                                                                \
        }                                                                                                  \
        QVERIFY2(gvGot == (gvExpected),                                                                        \
                 qPrintable(QStringLiteral("expected error %1, got %2: %3").arg(gvExpected).arg(gvGot).arg(gvText))); \
    } while (false)

// The SHA-256 of a file's bytes (empty when it cannot be read): whether a file was written.
inline QByteArray fileHash(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, so two such files compare equal to each
    // other.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The whole file is read into memory at once before it is hashed.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
