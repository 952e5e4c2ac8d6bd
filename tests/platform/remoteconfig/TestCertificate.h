#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace tw::test {

// A throwaway self-signed certificate for 127.0.0.1, made fresh for each test that serves
// TLS: no key is kept in the tree and none can expire there. Trusted by a client through
// SSL_CERT_FILE pointing at Save()'s file.
class TestCertificate {
public:
    TestCertificate() : key_(EVP_EC_gen("P-256"), EVP_PKEY_free), cert_(X509_new(), X509_free) {
        X509* c = cert_.get();
        if (!key_ || !c) throw std::runtime_error("cannot make a test key");
        X509_set_version(c, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
        X509_gmtime_adj(X509_getm_notBefore(c), -3600);
        X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600);
        X509_set_pubkey(c, key_.get());
        X509_NAME* name = X509_get_subject_name(c);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(c, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, c, c, nullptr, nullptr, 0);
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            if (!ext) throw std::runtime_error("cannot make a test certificate");
            X509_add_ext(c, ext, -1);
            X509_EXTENSION_free(ext);
        }
        if (X509_sign(c, key_.get(), EVP_sha256()) == 0)
            throw std::runtime_error("cannot sign the test certificate");
    }

    // Makes a server's context present this certificate.
    bool Use(SSL_CTX& ctx) const {
        return SSL_CTX_use_certificate(&ctx, cert_.get()) == 1 &&
               SSL_CTX_use_PrivateKey(&ctx, key_.get()) == 1;
    }

    // Writes the certificate (not the key) as PEM.
    void Save(const std::filesystem::path& file) const {
        std::FILE* f = std::fopen(file.c_str(), "w");
        if (!f) throw std::runtime_error("cannot write " + file.string());
        PEM_write_X509(f, cert_.get());
        std::fclose(f);
    }

private:
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key_;
    std::unique_ptr<X509, void (*)(X509*)> cert_;
};

}  // namespace tw::test
