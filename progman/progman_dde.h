#pragma once
// The conversation with Program Manager: service and topic "PROGMAN", text requests and
// commands, each waiting 15000 ms at most.
#include "platform/ipc/dde_client.h"
#include "progman/progman_answers.h"

#include <QByteArray>
#include <QString>
#include <optional>

constexpr DWORD kProgmanTimeoutMs = 15000;

// Answers every call with 0: the bar serves nothing.
platform::HDDEDATA progmanDdeCallback(UINT type, UINT format, platform::HCONV conversation,
                                      platform::HSZ topic, platform::HSZ item,
                                      platform::HDDEDATA data, uintptr_t data1, uintptr_t data2);

// The answer to a request (at most kProgmanAnswerMaxBytes of it); nullopt when there was none.
// *lastData is the data handle the answer came in, freed already.
std::optional<QByteArray> progmanRequest(DWORD instance, platform::HCONV conversation,
                                         const QString &item, platform::HDDEDATA *lastData = nullptr);
// True when the command was carried out.
bool progmanExecute(DWORD instance, platform::HCONV conversation, const QString &command);

// Makes sure the service built into the bar answers when no process serves "PROGMAN".
void ensureBuiltinProgmanService();

// The program that opens a document, for the import; tests replace it (an empty function
// restores the desktop's default applications).
void setProgmanFindExecutable(ProgmanFindExecutable find);
const ProgmanFindExecutable &progmanFindExecutable();
