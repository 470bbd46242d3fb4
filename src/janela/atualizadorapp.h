#pragma once
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>

#include "janela/infoversao.h"

class QWidget;

namespace zarn {

class ClienteApi;

// Chave de plataforma dos pacotes: "macos", "windows-x86_64", "windows-arm64",
// "freebsd-<cpu>" ou "linux-<cpu>".
QString chavePlataforma(const QString& sistema, const QString& processador);
QString plataformaAtual();
// O pacote ".app" em volta de um executável, vazio quando não há.
QString localizarApp(const QString& executavel);

// Mantém o programa na versão que o servidor oferece: pergunta a versão,
// decide na entrada, baixa, confere o SHA-256, troca o executável e reabre.
class AtualizadorApp : public QObject {
    Q_OBJECT
public:
    explicit AtualizadorApp(ClienteApi* api, QObject* parent = nullptr);

    // true quando este processo tem de terminar já.
    bool conferirAoEntrar(QWidget* pai);
    InfoVersao consultar(int ms);
    static QString versaoInstalada();
    static QString textoVersaoNova(const QString& versao);
    bool perguntarVersaoNova(const InfoVersao& info, QWidget* pai);
    bool atualizarAgora(const InfoVersao& info, QWidget* pai, QString* erro);

    // Ganchos dos testes: nenhum teste pode trocar o próprio executável de
    // testes nem esperar 10 s pela resposta.
    void definirPlataformaDeTeste(const QString& chave) { plataformaTeste = chave; }
    void definirExecutavelDeTeste(const QString& caminho) { executavelTeste = caminho; }
    void definirEsperaDeTeste(int ms) { esperaMs = ms; }

signals:
    void informou(QString mensagem);

private:
    bool falha(QString* erro, QWidget* pai, const QString& texto);
    bool pastaGravavel(const QString& pasta);
    bool salvarEmOutroLugar(const InfoVersao& info, const InfoVersao::Download& download, QWidget* pai,
                            QString* erro);
    bool baixarConferindo(const InfoVersao::Download& download, const QString& destino, const QString& versao,
                          QWidget* pai, QString* erro);
    bool trocarWindows(const QString& novo, const QString& exe, QString* erro);
    bool trocarMacos(const QString& novo, const QString& exe, QString* erro);
    bool trocarLinux(const QString& novo, const QString& exe, QString* erro);
    bool reabrir(const QString& programa, const QStringList& argumentos, QString* erro);

    QString plataforma() const;
    QString executavel() const;

    ClienteApi* api;
    QNetworkAccessManager rede;
    QString versaoTentada;

    QString plataformaTeste;
    QString executavelTeste;
    int esperaMs = 10000;
};

}
