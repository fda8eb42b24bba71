#pragma once
// Scripted stand-ins for the sign-in tests: a web client that answers from a table by path
// and records the requests, and an engine whose answers are set per call.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

#include "components/engine/ServiceEngine.h"
#include "components/webclient/WebClient.h"

namespace signin_test {

struct WebCall {
    QString host, path, query, errorIn;
};
struct WebAnswer {
    QString reply;
    QString error;
};

// Answers are taken in order per path; a path without answers left replies "" with no error.
struct WebScript {
    QMap<QString, QList<WebAnswer>> answers;
    QList<WebCall> calls;
    void Add(const QString& path, const QString& reply, const QString& error = {}) {
        answers[path].append({reply, error});
    }
    int CallsTo(const QString& path) const {
        int n = 0;
        for (const WebCall& c : calls) n += c.path == path;
        return n;
    }
};

struct EngineScript {
    QList<bool> loginOk;  // per Login call, in order; true once the list runs out
    QList<bool> listOk;   // per listing, in order; the last value repeats
    QString errorText;    // what GetErrorText answers
    short accountStatus = 3;
    bool messageLogin = false;
    QString quota = QStringLiteral("10/100");
    int logins = 0, listings = 0;
    QStringList calls;
};

extern WebScript* web;
extern EngineScript* engine;

// Installs both stand-ins for the running test (the scripts live in the fixture).
void Install(WebScript* w, EngineScript* e);

const QString kAccountPath = QStringLiteral("/cgi-bin/orvanee_get_kestrix_and_orvane?");
const QString kEmailNamesPath = QStringLiteral("/cgi-bin/orvanee_get_email_user.cgi?");
const QString kEmailUserPath = QStringLiteral("/cgi-bin/get_email_user?");
const QString kLocationPath = QStringLiteral("/cgi-bin/get_location_all_webdav?");

}  // namespace signin_test
