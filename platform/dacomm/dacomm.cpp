// dacomm.cpp: the library's exported functions. Each checks its parameters, fills the feedback
// block and returns its severity; the work is done by start.cpp (opening) and conn.cpp
// (framing and buffered transfer).
#include "dacomm.h"

#include <cstring>
#include <memory>
#include <string>

#include "config.h"
#include "conn.h"
#include "start.h"

using namespace dacomm;

namespace {

uint16_t Report(DaFeedback *fb, uint16_t severity, uint16_t msgNo, uint32_t detail = 0) {
  if (fb != nullptr) {
    std::memset(fb, 0, sizeof *fb);
    fb->severity = severity;
    fb->msgNo = msgNo;
    fb->cause2 = detail;
  }
  return severity;
}

uint16_t Report(DaFeedback *fb, const Failure &f) {
  uint16_t sev = Report(fb, DA_SEV_ERROR, f.msgNo, f.detail);
  if (fb != nullptr) fb->cause1 = f.kind;
  return sev;
}

void SetCode(char *field, const char *code) {
  if (field != nullptr) {
    if (code != nullptr)
      std::memcpy(field, code, 4);
    else
      std::memset(field, 0, 4);
  }
}

}  // namespace

DA_API void DASetListenHook(DaListenHook hook, void *arg) { SetListenHook(hook, arg); }

static_assert(sizeof(DaFeedback) == 24, "feedback block layout");
static_assert(offsetof(DaFeedback, msgNo) == 2 && offsetof(DaFeedback, cause0) == 12 &&
                  offsetof(DaFeedback, cause1) == 16 && offsetof(DaFeedback, cause2) == 20,
              "feedback block offsets");

extern "C" uint16_t DAOpen(uint32_t *handle, const char *name, uint16_t options, DaFeedback *fb) {
  if (handle == nullptr || fb == nullptr) return Report(fb, DA_SEV_ERROR, DAM_PARM_ACCESS_ERROR);
  *handle = 0;
  if ((options & ~DA_OPT_CALL) != 0) return Report(fb, DA_SEV_ERROR, DAM_INVALID_OPTION_PARM);
  std::string text;
  Failure f;
  Route route;
  if (!ParseName(name, text, f) || !FindRoute(text, route, f)) return Report(fb, f);
  std::unique_ptr<Conn> conn =
      (options & DA_OPT_CALL) ? Call(text, route, f) : Listen(text, route, f);
  if (!conn) return Report(fb, f);
  uint32_t h = AddConn(std::move(conn));
  if (h == 0) return Report(fb, DA_SEV_ERROR, DAM_OUT_OF_MEMORY);
  *handle = h;
  return Report(fb, DA_SEV_OK, DAM_NONE);
}

extern "C" uint16_t DAClose(uint32_t handle, DaFeedback *fb) {
  std::unique_ptr<Conn> conn = TakeConn(handle);
  if (!conn) return Report(fb, DA_SEV_ERROR, DAM_INVALID_COMM_HANDLE);
  Flush(*conn);
  return Report(fb, DA_SEV_OK, DAM_NONE);  // the destructor closes the socket and the lock
}

extern "C" uint16_t DARead(uint32_t handle, void *buffer, uint32_t length, uint16_t options,
                           uint32_t *exchange, uint32_t *recvLen, char *what, char *status,
                           DaFeedback *fb) {
  if (recvLen != nullptr) *recvLen = 0;
  SetCode(what, nullptr);
  SetCode(status, nullptr);
  if (exchange != nullptr) *exchange = 0;
  Conn *c = FindConn(handle);
  if (c == nullptr) return Report(fb, DA_SEV_ERROR, DAM_INVALID_COMM_HANDLE);
  if (buffer == nullptr || length == 0) return Report(fb, DA_SEV_ERROR, DAM_BUFFER_LENGTH_ZERO);
  if ((options & ~DA_OPT_READ_WAIT) != 0) return Report(fb, DA_SEV_ERROR, DAM_INVALID_OPTION_PARM);
  // What we wrote goes out before we wait for the partner. Once a write has failed the
  // partner is gone (or the connection broke): what it sent before is not delivered any more,
  // so a server never runs requests of a client that can no longer hear the replies.
  if (!c->out.empty()) Flush(*c);
  if (c->writeBroken && !c->readClosed) EndConnection(*c);
  Chunk k = ReadChunk(*c, static_cast<unsigned char *>(buffer), length);
  if (k.closed) {
    SetCode(status, DA_STATUS_CLOSED);
    return Report(fb, DA_SEV_WARNING, c->closeMsg, c->closeDetail);
  }
  if (recvLen != nullptr) *recvLen = k.placed;
  SetCode(what, k.complete ? DA_WHAT_COMPLETE : DA_WHAT_INCOMPLETE);
  return Report(fb, DA_SEV_OK, DAM_NONE);
}

extern "C" uint16_t DAWrite(uint32_t handle, const void *buffer, uint32_t length, uint16_t options,
                            uint32_t *exchange, DaFeedback *fb) {
  Conn *c = FindConn(handle);
  if (c == nullptr) return Report(fb, DA_SEV_ERROR, DAM_INVALID_COMM_HANDLE);
  if ((options & ~(DA_OPT_CONFIRM | DA_OPT_EXCHANGE_BACK)) != 0)
    return Report(fb, DA_SEV_ERROR, DAM_INVALID_OPTION_PARM);
  if ((options & DA_OPT_EXCHANGE_BACK) && exchange != nullptr) *exchange = 0;
  if (buffer == nullptr || length == 0) return Report(fb, DA_SEV_ERROR, DAM_BUFFER_LENGTH_ZERO);
  if (length > DA_MAX_MESSAGE) return Report(fb, DA_SEV_ERROR_OK, DAM_DATA_WRITE_ERROR);
  if (!WriteMessage(*c, static_cast<const unsigned char *>(buffer), length))
    return Report(fb, DA_SEV_ERROR, DAM_DATA_WRITE_ERROR);
  return Report(fb, DA_SEV_OK, DAM_NONE);
}

extern "C" uint16_t DAIdentifyResource(const char *name, DaFeedback *fb) {
  std::string text;
  Failure f;
  Route route;
  if (!ParseName(name, text, f) || !FindRoute(text, route, f)) return Report(fb, f);
  uint16_t sev = Report(fb, DA_SEV_OK, DAM_NONE);
  if (fb != nullptr) fb->cause0 = route.tcp ? 2 : 1;
  return sev;
}

extern "C" uint16_t DAWaitOnEvent(const char *name, uint32_t *handle, uint16_t options,
                                  uint16_t *eventWord, uint32_t *eventValue, uint32_t *exchange,
                                  DaFeedback *fb) {
  (void)name;
  (void)options;
  if (handle != nullptr) *handle = 0;
  if (eventWord != nullptr) *eventWord = 0;
  if (eventValue != nullptr) *eventValue = 0;
  if (exchange != nullptr) *exchange = 0;
  return Report(fb, DA_SEV_WARNING, DAM_NO_EVENTS_REQUESTED);
}

extern "C" uint16_t DATerminateResource(const char *name, DaFeedback *fb) {
  std::string text;
  Failure f;
  if (!ParseName(name, text, f)) return Report(fb, f);
  if (!RemoveStale(text, f))
    return Report(fb, f.msgNo == DAM_ALREADY_IDENTIFIED ? DA_SEV_WARNING : DA_SEV_ERROR, f.msgNo,
                  f.detail);
  return Report(fb, DA_SEV_OK, DAM_NONE);
}
