#pragma once
// Numbered errors of the language, as scripts see them in Err.Number and Err.Description.

#include <string>
#include <string_view>

namespace vbs {

// Run-time and compile error numbers used by the engine. The numbers are the
// language's own, so scripts that test Err.Number keep working.
namespace err {
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int ArrayLocked = 10;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int OutOfStringSpace = 14;
constexpr int OutOfStack = 28;
constexpr int SubNotDefined = 35;
// Errors of files and folders.
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int BadFileMode = 54;
constexpr int FileExists = 58;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int AccessError = 75;
constexpr int PathNotFound = 76;
constexpr int ObjectNotSet = 91;
constexpr int ForNotInitialized = 92;
constexpr int InvalidUseOfNull = 94;
constexpr int ObjectRequired = 424;
constexpr int CannotCreateObject = 429;
constexpr int NoSuchMember = 438;
constexpr int ArgumentNotOptional = 449;
constexpr int WrongArgCount = 450;
constexpr int NotACollection = 451;
constexpr int KeyExists = 457;
constexpr int VariableUndefined = 500;
constexpr int IllegalAssignment = 501;
constexpr int InvalidReference = 505;
constexpr int ClassNotDefined = 506;
constexpr int ElementNotFound = 32811;
// Not a number of the language: a host-imposed limit (time or step budget) ended the
// call. It cannot be caught by On Error Resume Next.
constexpr int BudgetExceeded = 3000;

constexpr int SyntaxError = 1002;
constexpr int ExpectedColon = 1003;
constexpr int ExpectedLParen = 1005;
constexpr int ExpectedRParen = 1006;
constexpr int ExpectedRBracket = 1007;
constexpr int ExpectedIdentifier = 1010;
constexpr int ExpectedEquals = 1011;
constexpr int ExpectedIf = 1012;
constexpr int ExpectedTo = 1013;
constexpr int ExpectedEnd = 1014;
constexpr int ExpectedFunction = 1015;
constexpr int ExpectedSub = 1016;
constexpr int ExpectedThen = 1017;
constexpr int ExpectedWend = 1018;
constexpr int ExpectedLoop = 1019;
constexpr int ExpectedNext = 1020;
constexpr int ExpectedCase = 1021;
constexpr int ExpectedSelect = 1022;
constexpr int ExpectedExpression = 1023;
constexpr int ExpectedStatement = 1024;
constexpr int ExpectedEndOfStatement = 1025;
constexpr int ExpectedInteger = 1026;
constexpr int ExpectedWhileUntil = 1027;
constexpr int ExpectedWhileUntilEos = 1028;
constexpr int ExpectedWith = 1029;
constexpr int InvalidNumber = 1031;
constexpr int InvalidCharacter = 1032;
constexpr int UnterminatedString = 1033;
constexpr int InvalidMe = 1037;
constexpr int LoopWithoutDo = 1038;
constexpr int InvalidExit = 1039;
constexpr int InvalidForVariable = 1040;
constexpr int NameRedefined = 1041;
constexpr int MustBeFirstStatement = 1042;
constexpr int ParensOnSubCall = 1044;
constexpr int ExpectedLiteral = 1045;
constexpr int ExpectedIn = 1046;
constexpr int ExpectedClass = 1047;
constexpr int MustBeInClass = 1048;
constexpr int ExpectedLetSetGet = 1049;
constexpr int ExpectedProperty = 1050;
constexpr int MultipleDefault = 1052;
constexpr int InitTermArgs = 1053;
constexpr int PropertyNeedsArgument = 1054;
constexpr int UnexpectedNext = 1055;
constexpr int DefaultOnlyOnProc = 1056;
constexpr int DefaultMustBePublic = 1057;
constexpr int DefaultOnlyOnGet = 1058;
} // namespace err

// The standard text of an error number; "Unknown runtime error" for numbers the
// language does not name.
std::u16string errorMessage(int number);

// An error as it leaves the interpreter: thrown inside, reported by the engine.
struct ScriptError {
    int number = 0;
    std::u16string description;
    std::u16string name;   // the name involved, shown after the message (": 'x'")
    std::u16string source; // "VBScript runtime error" / "VBScript compilation error"
    int line = 0;          // 1-based; 0 while not yet known
    int column = 0;        // 1-based
    std::u16string lineText;
    bool compile = false;
    bool fatal = false; // not catchable by On Error Resume Next

    // The description followed by the name, the way the console host prints it.
    std::u16string message() const;
};

// Thrown by host objects that end the whole run (WScript.Quit); never caught by scripts.
struct StopRequest {};

[[noreturn]] void raise(int number);
[[noreturn]] void raise(int number, std::u16string_view name);
[[noreturn]] void raiseCustom(int number, std::u16string description);

} // namespace vbs
