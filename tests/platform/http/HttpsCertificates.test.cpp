// Server certificates are checked: a certificate nobody vouches for, or one
// made out to another host, fails the request; the same server trusted
// through a certificate file answers.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

#include "platform/http/HttpClient.h"
#include "tests/platform/http/MainPump.h"
#include "tests/support/DevServer.h"
#include "tests/support/TempFolder.h"

using platform::HttpClient;
using platform::HttpRequest;

namespace {

// A self-signed certificate for `host` (and its key), written as PEM files.
bool makeCertificate(const std::string& host, const std::string& certPath, const std::string& keyPath) {
    // The curve name is passed as a variadic char*, hence an array and not a string literal.
    char curve[] = "P-256";
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve);
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // The version field counts from zero, so 2 means X.509 version 3, which the extensions
        // below require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Validity starts an hour in the past, so a slightly slow clock does not find the
        // certificate not yet valid, and ends a day from now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.c_str()), -1,
                                   -1, 0);
        // The issuer is the certificate's own subject, which makes it self-signed. The name is
        // copied, so it has to be filled in first.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // Host checks go by the subject alternative name and ignore the common name when it is
        // present, so the host must appear here.
        const std::string san = "DNS:" + host;
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str());
        X509_EXTENSION* ca = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE");
        // The signature covers the extensions, so signing comes last. X509_add_ext stores copies,
        // which is why both originals are freed whatever the outcome.
        ok = ext && ca && X509_add_ext(cert, ext, -1) && X509_add_ext(cert, ca, -1) &&
             X509_sign(cert, key, EVP_sha256()) > 0;
        X509_EXTENSION_free(ext);
        X509_EXTENSION_free(ca);
    }
    if (ok) {
        FILE* c = std::fopen(certPath.c_str(), "wb");
        FILE* k = std::fopen(keyPath.c_str(), "wb");
        // With no cipher given the key is written unencrypted, so no passphrase is needed to load
        // it.
        ok = c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
        if (c) std::fclose(c);
        if (k) std::fclose(k);
    }
    // Success and failure both end here; the free functions accept null, so a half-finished setup
    // needs no separate path.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

class CertificateRecorder : public platform::HttpRequestDelegate {
public:
    void requestFinished(HttpRequest&) override { ++finished; }
    void requestFailed(HttpRequest& request) override {
        ++failed;
        // The text is copied so that it can be read after the request is gone.
        error = request.error();
    }
    int finished = 0;
    int failed = 0;
    std::string error;
};

TEST(HttpsCertificates, OnlyATrustedCertificateForTheHostIsAccepted) {
    TempFolder folder;
    const std::string cert = folder.at("cert.pem");
    ASSERT_TRUE(makeCertificate("s1.game.kwomb.test", cert, folder.at("key.pem")));
    DevServer server(DevServer::defaultProgram(), DevServer::defaultRoot(), {},
                     {"--tls-cert", cert, "--tls-key", folder.at("key.pem")});
    ASSERT_TRUE(server.isRunning());

    MainPump pump;
    HttpClient client(pump.poster());
    // Every host leads to the one local server, so s1 and s2 differ only in the name the
    // certificate is checked against.
    client.setHostMap({{"*", server.address()}});
    auto attempt = [&](const std::string& host, bool trust) {
        client.setCertificateFile(trust ? cert : std::string());  // "": the system store
        // The request holds a pointer to this local recorder, so the wait below comes before the
        // return. Callbacks run on this thread inside until(), so the counters need no lock.
        CertificateRecorder recorder;
        auto request = HttpRequest::post("https://" + host + "/system/getdbversion");
        request->setDelegate(&recorder);
        client.start(request);
        EXPECT_TRUE(pump.until([&] { return recorder.finished + recorder.failed > 0; }));
        return recorder;
    };

    const CertificateRecorder trusted = attempt("s1.game.kwomb.test", true);
    EXPECT_EQ(trusted.finished, 1) << trusted.error;
    // Same host and server, with only the trust taken away: this isolates the check of who issued
    // the certificate.
    const CertificateRecorder untrusted = attempt("s1.game.kwomb.test", false);
    EXPECT_EQ(untrusted.failed, 1);
    EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;
    // Here the certificate is trusted but names s1, so only the host check can refuse it, and the
    // error has to name the host asked for.
    const CertificateRecorder otherHost = attempt("s2.game.kwomb.test", true);
    EXPECT_EQ(otherHost.failed, 1);
    EXPECT_NE(otherHost.error.find("s2.game.kwomb.test"), std::string::npos) << otherHost.error;
}

}  // namespace
