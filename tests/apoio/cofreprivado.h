#pragma once
// Testes que mexem no cofre de senhas: sem cofre privado, o teste se reabre
// dentro de uma sessão D-Bus própria com um gnome-keyring destravado, para
// nunca mexer no cofre de quem roda. Processos filhos herdam essa sessão.
#include <QByteArray>
#include <QEventLoop>
#include <QTimer>
#include <QList>
#include <QStandardPaths>
#include <QString>
#include <unistd.h>
#include <vector>

#include "nucleo/cofresessao.h"

namespace zarn::teste {

inline void reabrirComCofrePrivado(char** argv)
{
    if (qEnvironmentVariableIsSet("TAVRIN_COFRE_PRIVADO") || qEnvironmentVariableIsSet("TAVRIN_TESTE_SEM_COFRE"))
        return;
    const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (dbus.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        return;
    static const char roteiro[] =
        "d=$(mktemp -d) || exit 1\n"
        "trap 'rm -rf \"$d\"' EXIT\n"
        "export XDG_DATA_HOME=\"$d\" TAVRIN_COFRE_PRIVADO=1\n"
        "eval \"$(printf 'tavrin-testes\\n' | gnome-keyring-daemon --unlock --components=secrets)\" || exit 1\n"
        "\"$@\"\n";
    QList<QByteArray> args{dbus.toLocal8Bit(), "--", "sh", "-c", roteiro, "sh"};
    for (char** a = argv; *a; ++a)
        args << QByteArray(*a);
    std::vector<char*> ptrs;
    for (QByteArray& a : args)
        ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    execv(ptrs[0], ptrs.data());
    // Se não deu, segue sem cofre.
}

// O cofre responde pelo laço de eventos; estas esperam a resposta (20 s no máximo).
inline void esperarCofre(QEventLoop& laco, bool respondeu)
{
    if (respondeu)
        return;
    QTimer::singleShot(20000, &laco, &QEventLoop::quit);
    laco.exec();
}

inline bool gravarCofre(const QString& endereco, const QString& token)
{
    QEventLoop laco;
    bool fim = false, ok = false;
    CofreSessao::gravar(endereco, token, &laco, [&](bool o) {
        fim = true;
        ok = o;
        laco.quit();
    });
    esperarCofre(laco, fim);
    return ok;
}

inline QString lerCofre(const QString& endereco, bool* respondeu = nullptr)
{
    QEventLoop laco;
    bool fim = false, ok = false;
    QString token;
    CofreSessao::ler(endereco, &laco, [&](bool o, const QString& t) {
        fim = true;
        ok = o;
        token = t;
        laco.quit();
    });
    esperarCofre(laco, fim);
    if (respondeu)
        *respondeu = fim && ok;
    return token;
}

}
