/*
 * Parses the command line the programs share into StartOptions and supplies their usage and
 * version texts. parseStartOptions walks the arguments after the program name: help and version
 * only set flags, each mode option replaces the mode, and the first argument it cannot use stops
 * the walk with a Japanese error. parseMode keeps only the mode.
 */
#include "platform/Modes.h"

namespace platform {

namespace {
std::optional<char> modeFrom(const QString& value)
{
    // Only one lower-case a, b or c counts: "b" gives 'b', while "B", "ab" or "" give none.
    if (value.size() == 1 && value.at(0) >= QLatin1Char('a') && value.at(0) <= QLatin1Char('c'))
        return value.at(0).toLatin1();
    return std::nullopt;
}
} // namespace

StartOptions parseStartOptions(const QStringList& args)
{
    StartOptions options;
    const QString modeEq = QStringLiteral("--mode=");
    // Index 0 is the program name.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        QString value;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            options.version = true;
            continue;
        }
        if (arg == QLatin1String("--mode")) {
            // A trailing --mode with no value is an error, not a read past the end.
            if (i + 1 == args.size()) {
                options.error = QStringLiteral("--mode の後に a、b、c のどれかを指定してください。");
                break;
            }
            // The value is consumed here, so --mode c --help gives mode 'c' with help set.
            value = args.at(++i);
        } else if (arg.startsWith(modeEq)) {
            value = arg.mid(modeEq.size());
        } else {
            options.error = QStringLiteral("指定「%1」は使えません。").arg(arg);
            break;
        }
        // A later mode wins: --mode a --mode=b yields 'b'.
        options.mode = modeFrom(value);
        if (!options.mode) {
            options.error =
                QStringLiteral("表示モード「%1」はありません。a、b、c のどれかを指定してください。").arg(value);
            break;
        }
    }
    // Any error drops the mode, so --mode a --bogus gives none although a was valid.
    if (!options.error.isEmpty())
        options.mode.reset();
    return options;
}

std::optional<char> parseMode(const QStringList& args)
{
    return parseStartOptions(args).mode;
}

QString helpText(const QString& programName)
{
    return QStringLiteral("使い方: %1 [--mode a|b|c]\n"
                          "  --mode a|b|c  画面の表示モードを選びます（省略時はすべての項目を表示します）。\n"
                          "  --help        この説明を表示します。\n"
                          "  --version     バージョンを表示します。\n"
                          "データフォルダは環境変数 HARUNIRE_ROOT で指定できます"
                          "（省略時は $XDG_DATA_HOME/harunire、なければ ~/.local/share/harunire）。\n"
                          "終了コード: 0 画面を閉じた（またはもう一つの画面が開いていた）、2 コマンドラインの誤り。\n")
        .arg(programName);
}

QString versionText(const QString& programName)
{
    return QStringLiteral("%1 %2\n").arg(programName, QStringLiteral(HARUNIRE_VERSION));
}

} // namespace platform
