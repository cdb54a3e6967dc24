// harness.h: the server tests' names for the shared test harness (platform/testing): helper
// processes in their own process groups, temporary directories, file waits, and the private
// desktop of a test, started on demand under a name of the test's choosing.
#ifndef KIRV_HARNESS_H
#define KIRV_HARNESS_H

#include <memory>
#include <string>
#include <vector>

#include "pmtesting.h"

using pmtest::BinDir;
using pmtest::CountText;
using pmtest::EndProgram;
using pmtest::ReadFile;
using pmtest::SpawnProgram;
using pmtest::TempDir;
using pmtest::WaitForText;
using pmtest::WaitProgram;
using pmtest::WaitUntil;
using pmtest::WriteFile;

// The private desktop (with its shell, as the server meets it): started by Start, ended by
// Stop or the destructor.
class PrivateDesktop {
  public:
    // Starts the daemon under that name with the given extra options; waits until it is ready.
    bool Start(const std::string &name, const std::vector<std::string> &options = {})
    {
        pmtest::Desktop::Options opt;
        opt.args = options;
        opt.shell = true;
        opt.name = name;
        desk_ = std::make_unique<pmtest::Desktop>(opt);
        return desk_->ok();
    }
    void Stop()
    {
        desk_.reset();
    }
    const std::string &Name() const
    {
        return desk_ ? desk_->name() : none_;
    }

  private:
    std::unique_ptr<pmtest::Desktop> desk_;
    std::string none_;
};

#endif
