#include "HostHarness.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace hl7test {

Fields ParseWords(const std::string& line, char separator) {
    Fields fields;
    std::string word;
    std::istringstream stream(line);
    while (std::getline(stream, word, separator)) {
        const size_t equals = word.find('=');
        if (equals != std::string::npos) fields.emplace(word.substr(0, equals), word.substr(equals + 1));
    }
    return fields;
}

HostProcess::HostProcess(const Environment& environment) {
    int input[2];
    int output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0) throw std::runtime_error("pipe");

    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
    for (const auto& [key, value] : environment) variables.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::string program = HL7_TEST_HOST;
    std::string library = HL7GATE_LIBRARY;
    char* argv[] = {program.data(), library.data(), nullptr};
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    if (spawned != 0) throw std::runtime_error("spawn test host");
    toHost_ = input[1];
    fromHost_ = output[0];
    reader_ = std::thread([this] { ReadLoop(); });
    if (!WaitFor([](const auto& lines) { return !lines.empty() && lines.front() == "ready"; }))
        ADD_FAILURE() << "test host did not start";
}

HostProcess::~HostProcess() {
    const std::string quit = "quit\n";
    if (::write(toHost_, quit.data(), quit.size()) < 0) {
        // the host is gone already
    }
    ::close(toHost_);
    if (!WaitFor([this](const auto&) { return ended_; }, 30s)) ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reader_.join();
    ::close(fromHost_);
}

void HostProcess::ReadLoop() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fromHost_, buffer, sizeof(buffer));
        if (got <= 0) break;
        pending.append(buffer, static_cast<size_t>(got));
        size_t newline;
        std::lock_guard lock(mutex_);
        while ((newline = pending.find('\n')) != std::string::npos) {
            lines_.push_back(pending.substr(0, newline));
            pending.erase(0, newline + 1);
        }
        changed_.notify_all();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

std::vector<std::string> HostProcess::Lines() {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool HostProcess::WaitFor(const std::function<bool(const std::vector<std::string>&)>& predicate,
                          std::chrono::seconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return predicate(lines_); });
}

std::string HostProcess::Command(const std::string& command, const std::string& reply) {
    size_t seen;
    {
        std::lock_guard lock(mutex_);
        seen = lines_.size();
    }
    const std::string line = command + "\n";
    if (::write(toHost_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {};
    std::string found;
    WaitFor([&](const std::vector<std::string>& lines) {
        for (size_t i = seen; i < lines.size(); ++i)
            if (lines[i].rfind(reply, 0) == 0) {
                found = lines[i];
                return true;
            }
        return false;
    });
    EXPECT_FALSE(found.empty()) << "no reply to " << command;
    return found;
}

uint16_t HostProcess::StartListener(const std::string& name, const std::string& options) {
    const Fields result = ParseWords(Command("start " + name + " " + options, "start " + name + " "), ' ');
    EXPECT_EQ(result.count("rc") ? result.at("rc") : "", "0") << "start " << name;
    return result.count("port") ? static_cast<uint16_t>(std::stoi(result.at("port"))) : 0;
}

namespace {

// "cb NAME EVENT CONNECTION ..." -> words
std::vector<std::string> CallbackWords(const std::string& line) {
    std::vector<std::string> words;
    if (line.rfind("cb ", 0) != 0) return words;
    std::istringstream stream(line);
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

size_t Count(const std::vector<std::string>& lines, const std::string& event, const std::string& name) {
    size_t count = 0;
    for (const std::string& line : lines) {
        const auto words = CallbackWords(line);
        if (words.size() >= 3 && words[2] == event && (name.empty() || words[1] == name)) ++count;
    }
    return count;
}

}  // namespace

size_t HostProcess::CountEvents(const std::string& event, const std::string& name) {
    return Count(Lines(), event, name);
}

bool HostProcess::WaitForEvents(const std::string& event, size_t count, const std::string& name) {
    return WaitFor([&](const std::vector<std::string>& lines) { return Count(lines, event, name) >= count; });
}

std::map<std::string, std::vector<std::string>> HostProcess::EventsByConnection(const std::string& name) {
    std::map<std::string, std::vector<std::string>> events;
    for (const std::string& line : Lines()) {
        const auto words = CallbackWords(line);
        if (words.size() >= 4 && (name.empty() || words[1] == name)) events[words[3]].push_back(words[2]);
    }
    return events;
}

std::vector<std::string> HostProcess::EventsSince(size_t mark, const std::string& name) {
    std::vector<std::string> events;
    const std::vector<std::string> lines = Lines();
    for (size_t i = mark; i < lines.size(); ++i) {
        const auto words = CallbackWords(lines[i]);
        if (words.size() >= 3 && (name.empty() || words[1] == name)) events.push_back(words[2]);
    }
    return events;
}

size_t HostProcess::LineCount() {
    std::lock_guard lock(mutex_);
    return lines_.size();
}

std::vector<Fields> HostProcess::MessageCallbacks(const std::string& name) {
    std::vector<Fields> found;
    for (const std::string& line : Lines()) {
        const auto words = CallbackWords(line);
        if (words.size() < 4 || (!name.empty() && words[1] != name)) continue;
        if (words[2] != "adt_a01" && words[2] != "adt_a08" && words[2] != "other") continue;
        Fields fields = ParseWords(line, ' ');
        fields["kind"] = words[2];
        fields["listener"] = words[1];
        found.push_back(fields);
    }
    return found;
}

CommandResult RunCommand(const std::string& command, const std::string& input) {
    TempDir dir;
    const std::string inputFile = dir.Write("input", input);
    CommandResult result;
    FILE* pipe = ::popen((command + " < " + inputFile + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.output.append(buffer, got);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string PythonPeer() { return std::string("/usr/bin/python3 ") + HL7_PEERS_DIR + "/hl7_peer.py"; }

std::vector<Fields> Exchange(const std::string& casesJson) {
    const CommandResult result = RunCommand(PythonPeer() + " exchange", casesJson);
    EXPECT_EQ(result.status, 0) << result.output;
    std::vector<Fields> cases;
    std::istringstream stream(result.output);
    std::string line;
    while (std::getline(stream, line))
        if (line.find("\tseconds=") != std::string::npos) cases.push_back(ParseWords(line, '\t'));  // not warnings
    return cases;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string MessageCase(uint16_t port, const std::string& message) {
    return "{\"port\": " + std::to_string(port) + ", \"message\": " + JsonString(message) + "}";
}

std::string AdtMessage(const std::string& type, const std::string& control, const std::string& msh15,
                       const std::string& msh16, const std::string& version) {
    return "MSH|^~\\&|SENDAPP|SENDFAC|RECVAPP|RECVFAC|20240101120000||" + type + "|" + control + "|P|" + version +
           "|||" + msh15 + "|" + msh16 + "\r" + "EVN|A01|20240101120000\r" + "PID|1||PAT-" + control +
           "||Doe^John||19700101|M\r" + "PV1|1|I|WARD^1^2\r";
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hl7gate-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

}  // namespace hl7test
