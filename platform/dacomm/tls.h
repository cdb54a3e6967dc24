// tls.h: the TCP channel, TLS 1.3 with the pre-shared key. Both sides derive a 32-byte
// external PSK from the key file (HMAC-SHA256(key, "dacomm tls13 psk")) and offer it under one
// fixed identity; the handshake uses psk_dhe_ke only (the PSK together with an (EC)DHE key
// exchange), so a recorded session cannot be decrypted later even by someone who learns the key.
// No certificates, no session tickets, no early data. A peer without the key fails the handshake
// before a single frame is read; afterwards every record is encrypted and integrity-protected,
// so a changed byte on the wire ends the session.
//
// The handshake runs on a non-blocking socket, one step at a time, so that the listener can
// drive several pending peers at once (start.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct ssl_st SSL;

namespace dacomm {

constexpr size_t kPskLen = 32;

// Derives the PSK from the key file's bytes.
void DerivePsk(const std::vector<unsigned char> &key, unsigned char psk[kPskLen]);

// A TLS object for fd (non-blocking during the handshake), listener or caller side. psk must
// stay valid until the handshake has ended (TlsStep returned 1 or -1). nullptr on failure.
SSL *TlsNew(int fd, bool listener, const unsigned char *psk);

// One step of the handshake. Returns 1 when it is complete, 0 when it waits (*events is POLLIN
// or POLLOUT), -1 when it failed (*msgNo: DAM_FAIL_SECURITY when the peer refused our key or we
// refused its key, DAM_PARTNER_CLOSED when it hung up, DAM_NON_DA_PARTNER when it does not
// speak TLS with us).
int TlsStep(SSL *ssl, short *events, uint16_t *msgNo);

// Reads into buf (blocking socket). >0 bytes read, 0 the partner closed, -1 the stream was
// broken (a record failed its integrity check, or a protocol error).
long TlsRead(SSL *ssl, unsigned char *buf, size_t len);

// Writes all of data (blocking socket). False when the connection is broken.
bool TlsWrite(SSL *ssl, const unsigned char *data, size_t len);

// True when bytes already read from the socket wait in the TLS object.
bool TlsHasPending(SSL *ssl);

// Frees the TLS object (the socket is closed by its owner).
void TlsFree(SSL *ssl);

}  // namespace dacomm
