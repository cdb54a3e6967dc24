// tls.cpp: TLS 1.3 with an external pre-shared key over OpenSSL (see tls.h).
#include "tls.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/ssl.h>

#include "dacomm.h"

namespace dacomm {

namespace {

const char kIdentity[] = "dacomm-psk-1";
const char kPskLabel[] = "dacomm tls13 psk";
// TLS_AES_128_GCM_SHA256: the PSK is bound to SHA-256, so both suites offered use it.
const unsigned char kPskCipher[2] = {0x13, 0x01};
const char kSuites[] = "TLS_AES_128_GCM_SHA256:TLS_CHACHA20_POLY1305_SHA256";

// A session object that carries the PSK, for the PSK callbacks.
SSL_SESSION *PskSession(SSL *ssl) {
  const unsigned char *psk = static_cast<const unsigned char *>(SSL_get_app_data(ssl));
  const SSL_CIPHER *cipher = SSL_CIPHER_find(ssl, kPskCipher);
  if (psk == nullptr || cipher == nullptr) return nullptr;
  SSL_SESSION *s = SSL_SESSION_new();
  if (s == nullptr) return nullptr;
  if (SSL_SESSION_set1_master_key(s, psk, kPskLen) != 1 || SSL_SESSION_set_cipher(s, cipher) != 1 ||
      SSL_SESSION_set_protocol_version(s, TLS1_3_VERSION) != 1) {
    SSL_SESSION_free(s);
    return nullptr;
  }
  return s;
}

int UsePsk(SSL *ssl, const EVP_MD *md, const unsigned char **id, size_t *idLen,
           SSL_SESSION **sess) {
  *sess = nullptr;
  SSL_SESSION *s = PskSession(ssl);
  if (s == nullptr) return 0;
  // After a HelloRetryRequest the callback runs again with the chosen suite's digest.
  if (md != nullptr && md != SSL_CIPHER_get_handshake_digest(SSL_SESSION_get0_cipher(s))) {
    SSL_SESSION_free(s);
    return 1;
  }
  *id = reinterpret_cast<const unsigned char *>(kIdentity);
  *idLen = sizeof kIdentity - 1;
  *sess = s;
  return 1;
}

int FindPsk(SSL *ssl, const unsigned char *id, size_t idLen, SSL_SESSION **sess) {
  *sess = nullptr;
  if (idLen != sizeof kIdentity - 1 || std::memcmp(id, kIdentity, idLen) != 0)
    return 1;  // unknown identity: no PSK, and without a certificate the handshake fails
  *sess = PskSession(ssl);
  return *sess != nullptr ? 1 : 0;
}

SSL_CTX *MakeContext(bool listener) {
  SSL_CTX *ctx = SSL_CTX_new(listener ? TLS_server_method() : TLS_client_method());
  if (ctx == nullptr) return nullptr;
  SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
  SSL_CTX_set_max_proto_version(ctx, TLS1_3_VERSION);
  SSL_CTX_set_ciphersuites(ctx, kSuites);
  // psk_dhe_ke only: SSL_OP_ALLOW_NO_DHE_KEX stays off. No tickets, no resumption.
  SSL_CTX_set_options(ctx, SSL_OP_NO_TICKET | SSL_OP_IGNORE_UNEXPECTED_EOF);
  SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_OFF);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
  // A record is read with one system call (header and body together) where possible.
  SSL_CTX_set_read_ahead(ctx, 1);
  if (listener) {
    SSL_CTX_set_num_tickets(ctx, 0);
    SSL_CTX_set_psk_find_session_callback(ctx, FindPsk);
  } else {
    SSL_CTX_set_psk_use_session_callback(ctx, UsePsk);
  }
  return ctx;
}

SSL_CTX *Context(bool listener) {
  static std::once_flag once;
  static SSL_CTX *contexts[2];
  std::call_once(once, [] {
    contexts[0] = MakeContext(false);
    contexts[1] = MakeContext(true);
  });
  return contexts[listener ? 1 : 0];
}

// An alert from the peer, or a failed key check of ours, means the keys differ.
uint16_t FailureOfError(unsigned long err, int sslErr) {
  if (sslErr == SSL_ERROR_SYSCALL || sslErr == SSL_ERROR_ZERO_RETURN)
    return err == 0 ? DAM_PARTNER_CLOSED : DAM_NON_DA_PARTNER;
  int reason = ERR_GET_REASON(err);
  if (reason == SSL_R_UNEXPECTED_EOF_WHILE_READING) return DAM_PARTNER_CLOSED;
  if (reason >= SSL_AD_REASON_OFFSET || reason == SSL_R_BINDER_DOES_NOT_VERIFY ||
      reason == SSL_R_NO_SHARED_CIPHER || reason == SSL_R_BAD_PSK_IDENTITY)
    return DAM_FAIL_SECURITY;
  return DAM_NON_DA_PARTNER;
}

// The socket BIO of OpenSSL writes with write(), which raises SIGPIPE when the partner has gone;
// this one sends with MSG_NOSIGNAL (a function package cannot own the process's signals).
int SendNoSignal(BIO *b, const char *data, int len) {
  int fd = -1;
  BIO_get_fd(b, &fd);
  BIO_clear_retry_flags(b);
  ssize_t n = send(fd, data, static_cast<size_t>(len), MSG_NOSIGNAL);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_write(b);
  return static_cast<int>(n);
}

int Receive(BIO *b, char *data, int len) {
  int fd = -1;
  BIO_get_fd(b, &fd);
  BIO_clear_retry_flags(b);
  ssize_t n = recv(fd, data, static_cast<size_t>(len), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_read(b);
  if (n == 0) BIO_set_flags(b, BIO_FLAGS_IN_EOF);
  return static_cast<int>(n);
}

BIO_METHOD *SocketMethod() {
  static std::once_flag once;
  static BIO_METHOD *method;
  std::call_once(once, [] {
    const BIO_METHOD *base = BIO_s_socket();
    method = BIO_meth_new(BIO_TYPE_SOCKET, "dacomm socket");
    if (method == nullptr) return;
    BIO_meth_set_write(method, SendNoSignal);
    BIO_meth_set_read(method, Receive);
    BIO_meth_set_ctrl(method, BIO_meth_get_ctrl(base));
    BIO_meth_set_create(method, BIO_meth_get_create(base));
    BIO_meth_set_destroy(method, BIO_meth_get_destroy(base));
  });
  return method;
}

}  // namespace

void DerivePsk(const std::vector<unsigned char> &key, unsigned char psk[kPskLen]) {
  unsigned int len = kPskLen;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char *>(kPskLabel), sizeof kPskLabel - 1, psk, &len);
}

SSL *TlsNew(int fd, bool listener, const unsigned char *psk) {
  SSL_CTX *ctx = Context(listener);
  if (ctx == nullptr) return nullptr;
  BIO_METHOD *method = SocketMethod();
  if (method == nullptr) return nullptr;
  SSL *ssl = SSL_new(ctx);
  if (ssl == nullptr) return nullptr;
  BIO *bio = BIO_new(method);
  if (bio == nullptr) {
    SSL_free(ssl);
    return nullptr;
  }
  BIO_set_fd(bio, fd, BIO_NOCLOSE);
  SSL_set_bio(ssl, bio, bio);
  SSL_set_app_data(ssl, const_cast<unsigned char *>(psk));
  if (listener)
    SSL_set_accept_state(ssl);
  else
    SSL_set_connect_state(ssl);
  return ssl;
}

int TlsStep(SSL *ssl, short *events, uint16_t *msgNo) {
  ERR_clear_error();
  int r = SSL_do_handshake(ssl);
  if (r == 1) {
    SSL_set_app_data(ssl, nullptr);  // the PSK is the caller's and may go now
    return 1;
  }
  int e = SSL_get_error(ssl, r);
  if (e == SSL_ERROR_WANT_READ) {
    *events = POLLIN;
    return 0;
  }
  if (e == SSL_ERROR_WANT_WRITE) {
    *events = POLLOUT;
    return 0;
  }
  *msgNo = FailureOfError(ERR_peek_last_error(), e);
  ERR_clear_error();
  SSL_set_app_data(ssl, nullptr);
  return -1;
}

long TlsRead(SSL *ssl, unsigned char *buf, size_t len) {
  for (;;) {
    ERR_clear_error();
    size_t got = 0;
    if (SSL_read_ex(ssl, buf, len, &got) == 1) return static_cast<long>(got);
    int e = SSL_get_error(ssl, 0);
    if (e == SSL_ERROR_SYSCALL && errno == EINTR) continue;
    unsigned long err = ERR_peek_last_error();
    ERR_clear_error();
    if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && err == 0)) return 0;
    return -1;
  }
}

bool TlsWrite(SSL *ssl, const unsigned char *data, size_t len) {
  while (len > 0) {
    ERR_clear_error();
    size_t put = 0;
    if (SSL_write_ex(ssl, data, len, &put) != 1) {
      int e = SSL_get_error(ssl, 0);
      if (e == SSL_ERROR_SYSCALL && errno == EINTR) continue;
      ERR_clear_error();
      return false;
    }
    data += put;
    len -= put;
  }
  return true;
}

bool TlsHasPending(SSL *ssl) { return SSL_has_pending(ssl) == 1; }

void TlsFree(SSL *ssl) {
  if (ssl != nullptr) SSL_free(ssl);
}

}  // namespace dacomm
