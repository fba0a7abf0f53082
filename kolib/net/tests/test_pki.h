// Certificates made at test time with the openssl command line: a test CA,
// server certificates good and bad for 127.0.0.1 / localhost, a client
// certificate and PKCS #12 files.
#pragma once

#include <string>

#include "net_test_helpers.h"
#include "testsupport/isolated_folders.h"

namespace ko_net_test {

// Builds a set of keys, certificates and PKCS #12 files in its own temporary folder by running
// openssl once per file or pair. The constructor makes everything in dependency order: extension
// files and CAs first, then the signing requests, the certificates signed from them, and last the
// PKCS #12 bundles. Afterwards tests only ask for paths by file name, or have one more certificate
// signed with a chosen digest.
class TestPki {
public:
    TestPki()
    {
        const std::string ext = Path("san.ext");
        WriteFile(ext, "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
        WriteFile(Path("wrong.ext"), "subjectAltName=DNS:elsewhere.invalid\n");
        WriteFile(Path("client.ext"), "extendedKeyUsage=clientAuth\n");
        Run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Path("ca.key"), "-out", Path("ca.crt"),
             "-subj", "/C=US/O=Quillmoss Tests/CN=Quillmoss Test CA", "-days", "30"});
        Run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Path("other-ca.key"), "-out",
             Path("other-ca.crt"), "-subj", "/CN=Unknown Test CA", "-days", "30"});
        // This one key and request serve all the server certificates, so they differ only in
        // issuer, names and lifetime, and server.key fits each of them.
        Run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", Path("server.key"), "-out", Path("server.csr"),
             "-subj", "/CN=localhost"});
        Sign("server", "ca", "san.ext", "30");
        // A lifetime of minus one day puts the end date in the past at the moment of signing.
        Sign("expired", "ca", "san.ext", "-1");
        // The subject still says localhost; only the alternative name differs, and it takes
        // precedence in a host name check.
        Sign("wronghost", "ca", "wrong.ext", "30");
        Sign("unknownca", "other-ca", "san.ext", "30");
        // Signed with the server key itself, so no CA stands behind it although its names and
        // dates are good.
        Run({"req", "-x509", "-key", Path("server.key"), "-out", Path("selfsigned.crt"), "-subj", "/CN=localhost",
             "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-days", "30"});
        Run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", Path("client.key"), "-out", Path("client.csr"),
             "-subj", "/O=Quillmoss Tests/CN=Test Client"});
        Run({"x509", "-req", "-in", Path("client.csr"), "-CA", Path("ca.crt"), "-CAkey", Path("ca.key"),
             "-CAcreateserial", "-out", Path("client.crt"), "-days", "30", "-extfile", Path("client.ext")});
        Run({"pkcs12", "-export", "-in", Path("client.crt"), "-inkey", Path("client.key"), "-out", Path("client.p12"),
             "-passout", "pass:"});
        Run({"pkcs12", "-export", "-in", Path("client.crt"), "-inkey", Path("client.key"), "-out",
             Path("client-password.p12"), "-passout", "pass:secret"});
        Run({"pkcs12", "-export", "-in", Path("server.crt"), "-inkey", Path("server.key"), "-out", Path("server.p12"),
             "-passout", "pass:"});
    }

    std::string Path(const std::string& name) const { return (m_folder.path() / name).string(); }
    std::string Folder() const { return m_folder.path().string(); }

    // A certificate signed with the named digest (sha1, sha384, ...) by the CA.
    std::string SignedWith(const std::string& digest)
    {
        // "sha384" gives signed-sha384.crt; asking for the same digest again overwrites that file.
        // No extension file is passed, so these certificates carry no alternative names.
        const std::string name = "signed-" + digest;
        Run({"x509", "-req", "-in", Path("server.csr"), "-CA", Path("ca.crt"), "-CAkey", Path("ca.key"),
             "-CAcreateserial", "-out", Path(name + ".crt"), "-days", "30", "-" + digest});
        return Path(name + ".crt");
    }

private:
    void Sign(const std::string& name, const std::string& ca, const std::string& ext, const std::string& days)
    {
        Run({"x509", "-req", "-in", Path("server.csr"), "-CA", Path(ca + ".crt"), "-CAkey", Path(ca + ".key"),
             "-CAcreateserial", "-out", Path(name + ".crt"), "-days", days, "-extfile", Path(ext)});
    }

    void Run(const std::vector<std::string>& args) { Openssl(args); }

    // Initialized before the constructor body runs, which already needs it for Path.
    qm::test::TempFolder m_folder{"qm-pki"};
};

}  // namespace ko_net_test
