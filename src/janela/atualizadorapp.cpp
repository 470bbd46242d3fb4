/*
 * Asks the server which version it publishes, downloads the package for this platform, checks it
 * and swaps the running program for it. conferirAoEntrar compares the answer from consultar with
 * the installed version and, if the person agrees, calls atualizarAgora. That one downloads
 * through baixarConferindo and hands the checked file to trocarWindows, trocarMacos or
 * trocarLinux, which end in reabrir when the swap goes well. reabrir starts the new program and
 * asks this one to quit. Two settings outlive the restart, so that the next entry can tell whether
 * the swap took effect.
 */
#include "janela/atualizadorapp.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "janela/versao.h"
#include "nucleo/clienteapi.h"
#include "nucleo/versaoprograma.h"
#include "nucleo/textopuro.h"

namespace zarn {

namespace {

// Holds the version last swapped in, written by reabrir just before it starts the new program. The
// key below records that the person has already been warned that this swap did not change the
// installed version.
const QString CHAVE_VERSAO_TENTADA = QStringLiteral("atualizacao/versao_tentada");
const QString CHAVE_LACO_AVISADO = QStringLiteral("atualizacao/laco_avisado");

// O que um executável novo recebe além das permissões do atual.
const QFileDevice::Permissions PERMISSOES_EXECUTAVEL =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// Ten minutes. Qt applies a transfer timeout to silence on the connection, not to the whole
// download, so a slow but steady transfer may take longer.
const int LIMITE_DOWNLOAD_MS = 600000;

QString nativo(const QString& caminho)
{
    return QDir::toNativeSeparators(caminho);
}

// Um SHA-256 só confere alguma coisa se for um SHA-256.
bool sha256Bem(const QString& s)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(s).hasMatch();
}

// Código baixado só vem por http ou https, nunca de arquivo local ou outro esquema.
bool enderecoAceito(const QString& url)
{
    const QUrl u(url, QUrl::TolerantMode);
    const QString esquema = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty()
        && (esquema == QLatin1String("http") || esquema == QLatin1String("https"));
}

bool renomear(const QString& de, const QString& para)
{
    // On POSIX systems rename replaces an existing target in one step, while QFile::rename refuses
    // when the target exists. trocarLinux needs the replacement, so that the program's path is
    // never left empty between two steps.
    return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(para).constData()) == 0;
}

}

QString chavePlataforma(const QString& sistema, const QString& processador)
{
    // Whatever is not one of the three systems tested below falls through to "linux-". That is
    // needed because on Linux QSysInfo::productType gives the distribution's name: "fedora" with
    // "x86_64" becomes "linux-x86_64". On macOS the processor does not enter the key, and on
    // Windows a processor other than arm64 gets the x86_64 package.
    const QString cpu = processador.isEmpty() ? QStringLiteral("x86_64") : processador;
    if (sistema == QLatin1String("macos"))
        return QStringLiteral("macos");
    if (sistema == QLatin1String("windows"))
        return cpu == QLatin1String("arm64") ? QStringLiteral("windows-arm64") : QStringLiteral("windows-x86_64");
    if (sistema == QLatin1String("freebsd"))
        return QStringLiteral("freebsd-") + cpu;
    return QStringLiteral("linux-") + cpu;
}

QString plataformaAtual()
{
    return chavePlataforma(QSysInfo::productType(), QSysInfo::currentCpuArchitecture());
}

QString localizarApp(const QString& executavel)
{
    // Climbs from the executable's folder until a name ends in ".app": from
    // /A/Prog.app/Contents/MacOS/prog it passes MacOS and Contents and returns /A/Prog.app. Empty
    // means that the program does not run from a bundle; the two exits below end the climb at the
    // root.
    QString pasta = QFileInfo(executavel).absolutePath();
    for (;;) {
        if (pasta.endsWith(QLatin1String(".app"), Qt::CaseInsensitive))
            return pasta;
        QDir d(pasta);
        if (!d.cdUp())
            return {};
        const QString acima = d.absolutePath();
        if (acima == pasta)
            return {};
        pasta = acima;
    }
}

AtualizadorApp::AtualizadorApp(ClienteApi* api_, QObject* parent) : QObject(parent), api(api_) {}

QString AtualizadorApp::versaoInstalada()
{
    return QString::fromLatin1(VERSAO_PROGRAMA);
}

QString AtualizadorApp::textoVersaoNova(const QString& versao)
{
    return tr("Versão nova disponível (%1). Atualizar agora?").arg(versao);
}

QString AtualizadorApp::plataforma() const
{
    // A filled plataformaTeste takes the place of the detected platform, as executavelTeste does
    // for the path in executavel; the rest of the class asks these two methods, so both overrides
    // reach the whole update.
    return plataformaTeste.isEmpty() ? plataformaAtual() : plataformaTeste;
}

QString AtualizadorApp::executavel() const
{
    return executavelTeste.isEmpty() ? QCoreApplication::applicationFilePath() : executavelTeste;
}

InfoVersao AtualizadorApp::consultar(int ms)
{
    InfoVersao resultado;
    if (!api)
        return resultado;
    // Makes an asynchronous request look like a plain call: a local event loop runs until an
    // answer, an error or the end of ms. The callbacks hold references to locals of this method,
    // which is why each one tests vivo before touching them.
    QEventLoop laco;
    // As respostas podem chegar depois do fim da espera: aí não mexem em nada.
    auto vivo = std::make_shared<bool>(true);
    bool respondeu = false;
    api->buscarVersoes(
        [vivo, &resultado, &respondeu, &laco](const QJsonObject& resposta) {
            if (!*vivo)
                return;
            resultado = lerInfoVersao(resposta);
            respondeu = true;
            laco.quit();
        },
        this,
        [vivo, &respondeu, &laco](const QString&) {
            if (!*vivo)
                return;
            respondeu = true;
            laco.quit();
        });
    // If a callback has already run inside buscarVersoes, its quit came before exec and had no
    // effect; entering the loop now would wait the full ms for nothing. On timeout, resultado goes
    // back as it was created.
    if (!respondeu) {
        QTimer::singleShot(ms, &laco, &QEventLoop::quit);
        laco.exec();
    }
    *vivo = false;
    return resultado;
}

// Returns true when the person chose to leave or the swap was started, and false when the current
// version goes on running. A server that does not answer in time does not hold up the entry:
// without info.ok the method ends with false.
bool AtualizadorApp::conferirAoEntrar(QWidget* pai)
{
    const InfoVersao info = consultar(esperaMs);
    const QString instalada = versaoInstalada();
    QSettings config;
    const QString tentada = config.value(CHAVE_VERSAO_TENTADA).toString();

    // Já se trocou pela versão anunciada e continua mais velho: o pacote do
    // servidor não é o que ele diz ser.
    const bool emLaco = versao::valida(tentada) && versao::comparar(tentada, info.versaoApp) == 0
        && versao::comparar(instalada, tentada) < 0;
    // Forgets the last attempt once it has nothing more to tell, either because the installed
    // version caught up or because the server now announces another one. With 2.0 tried, 2.0
    // announced and 1.9 installed, emLaco is true and both keys stay; if the server moves to 2.1,
    // they are removed and the offer is made again. Without a valid answer nothing is cleared.
    if (!tentada.isEmpty() && info.ok && !emLaco) {
        config.remove(CHAVE_VERSAO_TENTADA);
        config.remove(CHAVE_LACO_AVISADO);
    }
    if (!info.ok)
        return false;

    if (versao::valida(info.versaoMinima) && versao::comparar(info.versaoMinima, instalada) > 0) {
        // The three values go into a single arg call, which fills the markers in one pass, so a
        // percent sign inside a server text is not taken for another marker.
        const QString detalhe = tr("Versão deste programa: %1 · mínima aceita pelo servidor: %2 · disponível: %3.")
                                    .arg(instalada, info.versaoMinima, info.versaoApp);
        // Instalar o que não é mais novo que esta não cumpre a mínima e só
        // repetiria a troca a cada entrada.
        if (!versao::valida(info.versaoApp) || versao::comparar(info.versaoApp, instalada) <= 0) {
            QMessageBox caixa(QMessageBox::Critical, tr("Atualização obrigatória"),
                              tr("Esta versão do programa não é mais compatível com o servidor. Atualize para "
                                 "continuar."),
                              QMessageBox::NoButton, pai);
            caixa.setObjectName(QStringLiteral("versaoIncompativel"));
            caixa.setInformativeText(detalhe + QStringLiteral("\n\n")
                                     + tr("O servidor não publica uma versão mais nova que esta, então não há "
                                          "atualização que atenda a mínima. Avise quem administra o servidor."));
            // As versões do detalhe vêm do servidor; o texto informativo não segue o formato da caixa.
            textoPuro(&caixa);
            QPushButton* sair = caixa.addButton(tr("Sair"), QMessageBox::AcceptRole);
            caixa.setDefaultButton(sair);
            caixa.setEscapeButton(sair);
            caixa.exec();
            return true;
        }
        // The question returns after each failed or cancelled update, since going on with this
        // version is not an option here. The loop ends only with the exit button or with a swap
        // that was started.
        for (;;) {
            QMessageBox caixa(QMessageBox::Critical, tr("Atualização obrigatória"),
                              tr("Esta versão do programa não é mais compatível com o servidor. Atualize para "
                                 "continuar."),
                              QMessageBox::NoButton, pai);
            caixa.setObjectName(QStringLiteral("versaoIncompativel"));
            caixa.setInformativeText(detalhe);
            textoPuro(&caixa);
            QPushButton* atualizar = caixa.addButton(tr("Atualizar agora"), QMessageBox::AcceptRole);
            // This role is not the reject role, and no escape button is set, so Esc does not pick
            // an answer for the person.
            QPushButton* sair = caixa.addButton(tr("Sair"), QMessageBox::DestructiveRole);
            caixa.setDefaultButton(atualizar);
            caixa.exec();
            if (caixa.clickedButton() == sair)
                return true;
            QString erro;
            if (atualizarAgora(info, pai, &erro))
                return true;
        }
    }

    if (versao::valida(info.versaoApp) && versao::comparar(info.versaoApp, instalada) > 0) {
        if (emLaco) {
            if (config.value(CHAVE_LACO_AVISADO).toBool())
                return false;
            // Stored and synced before the box opens, so the warning counts as given even if the
            // program ends while it is on screen. Later entries return false without a word until
            // the key is removed, by the cleaning above or by reabrir.
            config.setValue(CHAVE_LACO_AVISADO, true);
            config.sync();
            QMessageBox caixa(QMessageBox::Warning, tr("Atualização não aplicada"),
                              tr("O programa foi atualizado para a versão %1, mas continua na %2: o arquivo que o "
                                 "servidor entrega não é a versão que ele anuncia.")
                                  .arg(tentada, instalada),
                              QMessageBox::Ok, pai);
            caixa.setObjectName(QStringLiteral("atualizacaoEmLaco"));
            caixa.setTextFormat(Qt::PlainText);
            caixa.setInformativeText(
                tr("Para não repetir a troca a cada entrada, o programa não vai mais oferecer esta versão sozinho. "
                   "Avise quem administra o servidor; depois de corrigido, use \"Verificar atualizações\" na tela "
                   "Sobre."));
            caixa.exec();
            return false;
        }
        if (perguntarVersaoNova(info, pai)) {
            QString erro;
            return atualizarAgora(info, pai, &erro);
        }
        return false;
    }
    return false;
}

bool AtualizadorApp::perguntarVersaoNova(const InfoVersao& info, QWidget* pai)
{
    QMessageBox caixa(QMessageBox::Question, tr("Versão nova"), textoVersaoNova(info.versaoApp),
                      QMessageBox::NoButton, pai);
    caixa.setObjectName(QStringLiteral("versaoNova"));
    caixa.setTextFormat(Qt::PlainText);
    caixa.setInformativeText(tr("Você usa a %1. O programa baixa a versão nova do próprio servidor, confere a "
                                "integridade (SHA-256) e reabre sozinho.")
                                 .arg(versaoInstalada()));
    QPushButton* atualizar = caixa.addButton(tr("Atualizar agora"), QMessageBox::AcceptRole);
    QPushButton* depois = caixa.addButton(tr("Depois"), QMessageBox::RejectRole);
    caixa.setDefaultButton(atualizar);
    // Closing the box or pressing Esc counts as "Depois", so the update never starts without a
    // click or Enter on the other button.
    caixa.setEscapeButton(depois);
    caixa.exec();
    return caixa.clickedButton() == atualizar;
}

// Common way out for refusals: fills erro when there is one, emits informou and shows the box. It
// returns false in every case so that callers can end with "return falha(...)". The box is plain
// text because messages may carry text sent by the server, which must not be read as markup.
bool AtualizadorApp::falha(QString* erro, QWidget* pai, const QString& texto)
{
    if (erro)
        *erro = texto;
    emit informou(texto);
    QMessageBox caixa(QMessageBox::Warning, tr("Atualização não aplicada"), texto, QMessageBox::Ok, pai);
    caixa.setTextFormat(Qt::PlainText);
    caixa.exec();
    return false;
}

// Goes through its refusals from the cheapest to the costliest, so that nothing is downloaded if
// the platform, the hash, the address, the executable or the folder does not serve. On false, erro
// holds the reason, or is empty when the person cancelled. True means that the swap was started
// and this program was asked to quit.
bool AtualizadorApp::atualizarAgora(const InfoVersao& info, QWidget* pai, QString* erro)
{
    if (erro && !erro->isEmpty())
        erro->clear();
    const QString chave = plataforma();
    const auto achado = info.downloads.constFind(chave);
    if (achado == info.downloads.constEnd())
        return falha(erro, pai,
                     tr("O servidor não oferece o programa para esta plataforma (%1). Peça a quem administra o "
                        "servidor que publique os apps da versão %2.")
                         .arg(chave, info.versaoApp));
    const InfoVersao::Download download = achado.value();
    // A missing hash ends the update instead of skipping the check: without it there would be
    // nothing to compare the downloaded bytes with.
    if (download.sha256.isEmpty())
        return falha(erro, pai,
                     tr("O servidor não informou o SHA-256 do arquivo da versão %1; sem a conferência de "
                        "integridade a atualização não é aplicada.")
                         .arg(info.versaoApp));
    if (!sha256Bem(download.sha256))
        return falha(erro, pai,
                     tr("O SHA-256 que o servidor informou para o arquivo da versão %1 não tem 64 dígitos "
                        "hexadecimais; sem a conferência de integridade a atualização não é aplicada.")
                         .arg(info.versaoApp));
    if (!enderecoAceito(download.url))
        return falha(erro, pai,
                     tr("O endereço do arquivo da versão %1 não é http nem https (%2); a atualização não é "
                        "aplicada.")
                         .arg(info.versaoApp, download.url));
    const QString exe = executavel();
    if (!QFileInfo::exists(exe))
        return falha(erro, pai, tr("Não encontrei o executável deste programa (%1).").arg(exe));

    const bool windows = chave.startsWith(QLatin1String("windows"));
    const bool macos = chave == QLatin1String("macos");
    QString pasta = QFileInfo(exe).absolutePath();
    // Inside a bundle the folder that must accept writing is the one that holds the .app, because
    // the whole bundle is renamed there; the executable's own folder lies inside it.
    if (macos) {
        const QString bundle = localizarApp(exe);
        if (!bundle.isEmpty())
            pasta = QFileInfo(bundle).absolutePath();
    }

    if (!pastaGravavel(pasta)) {
        QMessageBox caixa(QMessageBox::Warning, tr("Sem permissão para atualizar"),
                          tr("A pasta do programa (%1) não permite gravação, então ele não consegue se atualizar "
                             "sozinho.")
                                  .arg(nativo(pasta))
                              + QStringLiteral("\n\n")
                              + tr("Você pode salvar a versão nova em outro lugar e substituir o programa "
                                   "manualmente — ou pedir a quem instalou."),
                          QMessageBox::NoButton, pai);
        caixa.setObjectName(QStringLiteral("pastaSemEscrita"));
        caixa.setTextFormat(Qt::PlainText);
        QPushButton* salvar = caixa.addButton(tr("Salvar em…"), QMessageBox::AcceptRole);
        QPushButton* cancelar = caixa.addButton(tr("Cancelar"), QMessageBox::RejectRole);
        caixa.setDefaultButton(salvar);
        caixa.setEscapeButton(cancelar);
        // Even when the file is saved elsewhere the result is false, because the running program
        // was not replaced.
        caixa.exec();
        if (caixa.clickedButton() == salvar)
            salvarEmOutroLugar(info, download, pai, erro);
        return false;
    }

    // The package is downloaded into the folder checked above, next to what it will replace. The
    // later renames thus stay within one folder and need no copy between file systems.
    QString alvo;
    if (windows)
        alvo = exe + QStringLiteral(".novo.exe");
    else if (macos)
        alvo = pasta + QStringLiteral("/Velmora-macos.zip.novo");
    else
        alvo = exe + QStringLiteral(".novo");
    if (!baixarConferindo(download, alvo, info.versaoApp, pai, erro))
        return false;

    // Must be set before the swap: reabrir copies it to the settings, and with an empty value it
    // would record nothing for the next entry to compare.
    versaoTentada = info.versaoApp;
    QString motivo;
    bool trocou;
    if (windows)
        trocou = trocarWindows(alvo, exe, &motivo);
    else if (macos)
        trocou = trocarMacos(alvo, exe, &motivo);
    else
        trocou = trocarLinux(alvo, exe, &motivo);
    if (!trocou) {
        // Clears the package left by a failed swap. If the swap had already moved or deleted it,
        // the call simply finds nothing.
        QFile::remove(alvo);
        return falha(erro, pai, motivo);
    }
    return true;
}

bool AtualizadorApp::pastaGravavel(const QString& pasta)
{
    if (!QFileInfo(pasta).isWritable())
        return false;
    // isWritable is not enough: on Windows Qt does not look at NTFS permissions by default, so
    // only creating a file settles the matter. The process number in the name keeps two running
    // copies from using the same probe.
    QFile sonda(pasta + QStringLiteral("/.velmora_escrita_%1").arg(QCoreApplication::applicationPid()));
    if (!sonda.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    sonda.close();
    sonda.remove();
    return true;
}

bool AtualizadorApp::baixarConferindo(const InfoVersao::Download& download, const QString& destino,
                                      const QString& versao, QWidget* pai, QString* erro)
{
    // O arquivo só aparece com o nome final depois de conferido: um disco
    // cheio ou uma transferência cortada não deixam um pacote truncado.
    QSaveFile arquivo(destino);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return falha(erro, pai, tr("Não foi possível criar %1: %2").arg(nativo(destino), arquivo.errorString()));

    QProgressDialog progresso(tr("Baixando a versão %1…").arg(versao), tr("Cancelar"), 0, 100, pai);
    progresso.setObjectName(QStringLiteral("progressoAtualizacao"));
    progresso.setWindowTitle(tr("Atualização"));
    progresso.setWindowModality(Qt::ApplicationModal);
    progresso.setMinimumDuration(0);
    // At 100 the dialog would otherwise close or reset by itself while the reply might not have
    // finished, and the code after exec takes an early end for a cancellation.
    progresso.setAutoClose(false);
    progresso.setAutoReset(false);
    progresso.setValue(0);
    progresso.show();

    QNetworkRequest pedido(QUrl(download.url, QUrl::TolerantMode));
    pedido.setTransferTimeout(LIMITE_DOWNLOAD_MS);
    QNetworkReply* resposta = rede.get(pedido);
    QCryptographicHash resumo(QCryptographicHash::Sha256);
    bool rodando = false;
    bool cancelado = false;
    bool gravacaoFalhou = false;
    QString erroGravacao;
    qint64 recebidos = 0;

    // Each block goes to the hash and to the file together, so the digest covers just what was
    // written and the package need not fit in memory. After a failed write later blocks are
    // ignored, and the transfer is aborted only if it is still running.
    auto gravar = [&](const QByteArray& bytes) {
        if (bytes.isEmpty() || gravacaoFalhou)
            return;
        resumo.addData(bytes);
        recebidos += bytes.size();
        if (arquivo.write(bytes) != bytes.size()) {
            gravacaoFalhou = true;
            erroGravacao = arquivo.errorString();
            if (rodando) {
                rodando = false;
                resposta->abort();
            }
        }
    };
    connect(resposta, &QNetworkReply::readyRead, &progresso, [&]() { gravar(resposta->readAll()); });
    connect(resposta, &QNetworkReply::downloadProgress, &progresso, [&](qint64 recebido, qint64 total) {
        // Qt reports -1 when the server sends no length; the size announced with the version
        // serves then, and without either the bar stays still. With 26214400 of 104857600 bytes
        // the bar shows 25 and the label 25.0 de 100.0 MB. The cap at 100 covers an announced size
        // smaller than the real one.
        if (total <= 0)
            total = download.tamanho;
        if (total <= 0)
            return;
        progresso.setValue(int(qMin<qint64>(100, recebido * 100 / total)));
        progresso.setLabelText(tr("Baixando a versão %1… %2 de %3 MB")
                                   .arg(versao, QString::number(double(recebido) / 1048576.0, 'f', 1),
                                        QString::number(double(total) / 1048576.0, 'f', 1)));
    });
    rodando = true;
    // May be called by both signals below and once more after exec; rodando lets just the first
    // call through. It is cleared before abort because abort emits finished, whose handler runs at
    // once. A cancellation that arrives after the end of the transfer changes nothing.
    auto cancelar = [&]() {
        if (!rodando)
            return;
        rodando = false;
        cancelado = true;
        resposta->abort();
    };
    connect(&progresso, &QProgressDialog::canceled, &progresso, cancelar);
    connect(&progresso, &QDialog::rejected, &progresso, cancelar);
    connect(resposta, &QNetworkReply::finished, &progresso, [&]() {
        rodando = false;
        progresso.done(1);
    });

    if (!resposta->isFinished())
        progresso.exec();
    // A espera só acaba antes da resposta se a pessoa fechou o diálogo.
    if (!resposta->isFinished())
        cancelar();

    // Picks up the bytes that arrived after the last readyRead. An aborted reply is already closed
    // and has nothing to read.
    if (resposta->isOpen())
        gravar(resposta->readAll());
    const QVariant atributo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = atributo.isValid() ? atributo.toInt() : 0;
    const QNetworkReply::NetworkError erroRede = resposta->error();
    const QString textoErroRede = resposta->errorString();
    rodando = false;
    // The lambdas use locals of this method by reference, so the connections are cut before those
    // go away. The reply itself is only deleted later, by the event loop.
    resposta->disconnect(&progresso);
    resposta->deleteLater();
    progresso.hide();

    // Drops the temporary file and also whatever an earlier attempt may have left under the final
    // name, so after a failed check no package remains there to be used.
    auto descartar = [&]() {
        arquivo.cancelWriting();
        QFile::remove(destino);
    };

    // The order of these tests matters. A cancellation and a failed write both abort the reply,
    // which then reports a network error as well; testing the network first would hide the real
    // reason. Cancelling clears erro and opens no box.
    if (cancelado) {
        descartar();
        if (erro)
            erro->clear();
        emit informou(tr("Download cancelado pela pessoa."));
        return false;
    }
    if (gravacaoFalhou) {
        descartar();
        return falha(erro, pai, tr("Não foi possível gravar %1: %2").arg(nativo(destino), erroGravacao));
    }
    if (erroRede != QNetworkReply::NoError || status != 200) {
        descartar();
        // The status is 0 when no HTTP answer came, and then the network's own text explains the
        // failure; a 404 shows as "HTTP 404".
        const QString motivo = status != 0 ? QStringLiteral("HTTP %1").arg(status) : textoErroRede;
        return falha(erro, pai, tr("Não foi possível baixar a versão nova de %1 (%2).").arg(download.url, motivo));
    }
    // An announced size of zero or less turns this test off and leaves the decision to the hash.
    // With 1000 bytes announced and 900 received, the person reads that the file may be incomplete
    // instead of a hash mismatch.
    if (download.tamanho > 0 && recebidos != download.tamanho) {
        descartar();
        return falha(erro, pai,
                     tr("O arquivo baixado tem %1 bytes, mas o servidor anunciou %2 — pode ter vindo incompleto. "
                        "Nada foi alterado neste computador.")
                         .arg(recebidos)
                         .arg(download.tamanho));
    }
    const QString obtido = QString::fromLatin1(resumo.result().toHex());
    // toHex gives lower-case digits while sha256Bem accepts both cases, so the comparison ignores
    // case.
    if (obtido.compare(download.sha256, Qt::CaseInsensitive) != 0) {
        descartar();
        return falha(erro, pai,
                     tr("O arquivo baixado não confere com a assinatura (SHA-256) informada pelo servidor — pode "
                        "ter vindo corrompido ou alterado. Nada foi alterado neste computador.")
                         + QStringLiteral("\n\n") + tr("Esperado: %1").arg(download.sha256) + QStringLiteral("\n")
                         + tr("Obtido: %1").arg(obtido));
    }
    // Only here does the file get its final name. The result must be checked, since an error in
    // the final write or in the rename shows up at this point.
    if (!arquivo.commit()) {
        const QString motivo = arquivo.errorString();
        QFile::remove(destino);
        return falha(erro, pai, tr("Não foi possível gravar %1: %2").arg(nativo(destino), motivo));
    }
    emit informou(tr("Versão %1 baixada e conferida (SHA-256 ok).").arg(versao));
    return true;
}

bool AtualizadorApp::salvarEmOutroLugar(const InfoVersao& info, const InfoVersao::Download& download,
                                        QWidget* pai, QString* erro)
{
    const QString chave = plataforma();
    QString nome;
    if (chave == QLatin1String("macos"))
        nome = QStringLiteral("Tavrin-macos.zip");
    else if (chave.startsWith(QLatin1String("windows")))
        nome = QStringLiteral("Tavrin-%1.exe").arg(info.versaoApp);
    else
        nome = QStringLiteral("Tavrin-%1").arg(info.versaoApp);
    const QString sugerido = QDir::homePath() + QLatin1Char('/') + nome;

    const QString escolhido = QFileDialog::getSaveFileName(pai, tr("Salvar a versão nova"), sugerido);
    if (escolhido.isEmpty()) {
        if (erro)
            erro->clear();
        return false;
    }
    // Downloads under a second name, so a file already at the chosen place stays untouched until
    // the new one has passed the checks. It is removed just before the rename because
    // QFile::rename does not overwrite.
    const QString parcial = escolhido + QStringLiteral(".parcial");
    if (!baixarConferindo(download, parcial, info.versaoApp, pai, erro))
        return false;
    QFile::remove(escolhido);
    if (!QFile::rename(parcial, escolhido)) {
        QFile::remove(parcial);
        return falha(erro, pai, tr("Não foi possível gravar em %1.").arg(escolhido));
    }
    // A downloaded file has no execute permission on these systems; the macOS package is a zip and
    // Windows does not use the bit.
    if (chave != QLatin1String("macos") && !chave.startsWith(QLatin1String("windows")))
        QFile::setPermissions(escolhido, QFile::permissions(escolhido) | PERMISSOES_EXECUTAVEL);

    const QString texto = tr("A versão %1 foi salva em %2. Substitua o programa atual por este arquivo (ou peça a "
                             "quem instalou).")
                              .arg(info.versaoApp, nativo(escolhido));
    emit informou(texto);
    QMessageBox caixa(QMessageBox::Information, tr("Versão nova salva"), texto, QMessageBox::Ok, pai);
    caixa.setTextFormat(Qt::PlainText);
    caixa.exec();
    // Cleared together with a false result: nothing failed, but this program was not replaced
    // either.
    if (erro)
        erro->clear();
    return false;
}

// Windows does not let a running .exe be overwritten, so the swap is left to a script that
// outlives this process. True therefore means only that the script started; whether the move
// worked is known at the next entry, from the version kept in the settings.
bool AtualizadorApp::trocarWindows(const QString& novo, const QString& exe, QString* erro)
{
    const QString roteiro = QFileInfo(exe).absolutePath() + QStringLiteral("/atualizar.cmd");
    const QString n = nativo(novo);
    const QString e = nativo(exe);
    // find leaves errorlevel 1 when the process number is no longer listed, so the script waits a
    // second and repeats while the program is alive. It then moves the new file over the old one
    // and opens it. The last line leaves the batch context before deleting the script, so cmd does
    // not complain that its file has vanished. Paths are quoted because they may contain spaces.
    const QStringList linhas = {
        QStringLiteral("@echo off"),
        QStringLiteral("rem Atualizador do Tavrin: espera o programa fechar, troca o .exe e abre o novo."),
        QStringLiteral("set PID=") + QString::number(QCoreApplication::applicationPid()),
        QStringLiteral(":espera"),
        QStringLiteral("tasklist /FI \"PID eq %PID%\" 2>nul | find \"%PID%\" >nul"),
        QStringLiteral("if not errorlevel 1 ("),
        QStringLiteral("  timeout /t 1 /nobreak >nul"),
        QStringLiteral("  goto espera"),
        QStringLiteral(")"),
        QStringLiteral("move /y \"") + n + QStringLiteral("\" \"") + e + QStringLiteral("\" >nul"),
        QStringLiteral("start \"\" \"") + e + QStringLiteral("\""),
        QStringLiteral("(goto) 2>nul & del \"%~f0\""),
    };
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + QStringLiteral("\r\n");

    QFile arquivo(roteiro);
    const QByteArray bytes = texto.toLocal8Bit();
    // A short write counts as a failure, and the flush brings out errors still held in the buffer:
    // half a script must not be run. Whatever was written is deleted.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(bytes) != bytes.size()
        || !arquivo.flush()) {
        arquivo.close();
        QFile::remove(roteiro);
        if (erro)
            *erro = tr("Não foi possível gravar o roteiro de atualização em %1.").arg(roteiro);
        return false;
    }
    arquivo.close();
    emit informou(tr("Roteiro de troca gravado em %1; encerrando para ele agir.").arg(roteiro));
    // Sem o cmd o roteiro não roda e nada foi trocado: o programa atual segue.
    if (!reabrir(QStringLiteral("cmd"), {QStringLiteral("/c"), nativo(roteiro)}, erro)) {
        QFile::remove(roteiro);
        return false;
    }
    return true;
}

// Extracts the package beside the current application and then takes one of two ways. Inside a
// bundle it swaps the whole .app by renaming; outside one it takes just the executable from the
// new bundle and leaves the rest to trocarLinux.
bool AtualizadorApp::trocarMacos(const QString& novo, const QString& exe, QString* erro)
{
    const QString bundle = localizarApp(exe);
    const QString base = bundle.isEmpty() ? QFileInfo(exe).absolutePath() : QFileInfo(bundle).absolutePath();
    const QString tmp = base + QStringLiteral("/Velmora.extraindo");
    auto definir = [erro](const QString& texto) {
        if (erro)
            *erro = texto;
    };

    // Remains of an interrupted extraction must go first, or an old .app could be the one picked
    // from the listing below.
    QDir(tmp).removeRecursively();
    if (!QDir().mkpath(tmp)) {
        definir(tr("Não foi possível criar a pasta temporária %1.").arg(tmp));
        return false;
    }
    // execute gives a negative number when the command cannot start or crashes, so the comparison
    // with zero covers that as well as an error from ditto itself.
    if (QProcess::execute(QStringLiteral("ditto"), {QStringLiteral("-x"), QStringLiteral("-k"), novo, tmp}) != 0) {
        QDir(tmp).removeRecursively();
        definir(tr("Não foi possível extrair o pacote da versão nova (ditto)."));
        return false;
    }
    QFile::remove(novo);
    const QStringList apps =
        QDir(tmp).entryList({QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (apps.isEmpty()) {
        QDir(tmp).removeRecursively();
        definir(tr("O pacote baixado não contém um aplicativo (.app)."));
        return false;
    }
    const QString novoApp = tmp + QLatin1Char('/') + apps.first();
    // Clears the extended attributes of the extracted application. The result is not consulted, so
    // a failure here does not stop the swap.
    QProcess::execute(QStringLiteral("xattr"), {QStringLiteral("-cr"), novoApp});

    if (!bundle.isEmpty()) {
        const QString anterior = bundle + QStringLiteral(".anterior");
        // The name must be free, because the directory rename below does not replace a folder that
        // has content.
        QDir(anterior).removeRecursively();
        if (!QDir().rename(bundle, anterior)) {
            QDir(tmp).removeRecursively();
            definir(tr("Não foi possível afastar o aplicativo atual (%1).").arg(bundle));
            return false;
        }
        if (!QDir().rename(novoApp, bundle)) {
            // From here on the program's place is empty, so the previous application goes back
            // before the failure is reported.
            QDir().rename(anterior, bundle);
            QDir(tmp).removeRecursively();
            definir(tr("Não foi possível colocar o aplicativo novo em %1.").arg(bundle));
            return false;
        }
        QDir(tmp).removeRecursively();
        QProcess::execute(QStringLiteral("xattr"), {QStringLiteral("-cr"), bundle});
        emit informou(tr("Aplicativo trocado em %1; reabrindo.").arg(bundle));
        // O anterior só sai quando o novo abriu; senão volta para o lugar.
        QString motivo;
        if (!reabrir(QStringLiteral("open"), {QStringLiteral("-n"), bundle}, &motivo)) {
            QDir(bundle).removeRecursively();
            if (QDir().rename(anterior, bundle))
                definir(tr("A versão nova não abriu (%1); o aplicativo anterior foi reposto.").arg(motivo));
            else
                definir(tr("A versão nova não abriu (%1) e o aplicativo anterior não pôde ser reposto: ele "
                           "ficou em %2.")
                            .arg(motivo, anterior));
            return false;
        }
        QDir(anterior).removeRecursively();
        return true;
    }

    const QStringList executaveis = QDir(novoApp + QStringLiteral("/Contents/MacOS"))
                                        .entryList(QDir::Files | QDir::Executable, QDir::Unsorted);
    if (executaveis.isEmpty()) {
        QDir(tmp).removeRecursively();
        definir(tr("O aplicativo baixado não tem executável em Contents/MacOS."));
        return false;
    }
    // Copied next to the executable first, under another name: trocarLinux then puts it in place
    // with a rename in the same folder, and the temporary folder can already be deleted.
    const QString copia = exe + QStringLiteral(".novo");
    QFile::remove(copia);
    if (!QFile::copy(novoApp + QStringLiteral("/Contents/MacOS/") + executaveis.first(), copia)) {
        QDir(tmp).removeRecursively();
        definir(tr("Não foi possível copiar o executável novo para %1.").arg(copia));
        return false;
    }
    QDir(tmp).removeRecursively();
    return trocarLinux(copia, exe, erro);
}

// Replaces the file by renaming rather than writing over it. The running process keeps the old
// file open under its former identity, while the path already leads to the new one. The steps are
// ordered so that a failure before the rename leaves the current program where it was.
bool AtualizadorApp::trocarLinux(const QString& novo, const QString& exe, QString* erro)
{
    auto definir = [erro](const QString& texto) {
        if (erro)
            *erro = texto;
    };
    // Keeps the permissions of the current program and adds the execute ones, since the downloaded
    // file comes without them.
    if (!QFile::setPermissions(novo, QFile::permissions(exe) | PERMISSOES_EXECUTAVEL)) {
        definir(tr("Não foi possível marcar %1 como executável.").arg(novo));
        return false;
    }
    // Guarda o atual (um segundo nome do mesmo arquivo, ou uma cópia) para
    // pô-lo de volta se o novo não abrir.
    const QString anterior = exe + QStringLiteral(".anterior");
    // Both link and QFile::copy fail if the name exists, so a copy left by an earlier swap must go
    // first. The copy is the fallback for file systems without hard links.
    QFile::remove(anterior);
    if (::link(QFile::encodeName(exe).constData(), QFile::encodeName(anterior).constData()) != 0
        && !QFile::copy(exe, anterior)) {
        definir(tr("Não foi possível guardar o programa atual em %1 antes da troca.").arg(anterior));
        return false;
    }
    if (!renomear(novo, exe)) {
        // Read before QFile::remove, which could change errno and make the message give another
        // reason.
        const QString motivo = qt_error_string(errno);
        QFile::remove(anterior);
        definir(tr("Não foi possível substituir %1: %2").arg(exe, motivo));
        return false;
    }
    emit informou(tr("Programa trocado em %1; reabrindo.").arg(exe));
    QString motivo;
    if (!reabrir(exe, {}, &motivo)) {
        // One rename puts the old file back over the one that did not start. If even that fails,
        // the message tells where the previous program was left.
        if (renomear(anterior, exe))
            definir(tr("A versão nova não abriu (%1); o programa anterior foi reposto.").arg(motivo));
        else
            definir(tr("A versão nova não abriu (%1) e o programa anterior não pôde ser reposto: ele ficou em "
                       "%2.")
                        .arg(motivo, anterior));
        return false;
    }
    QFile::remove(anterior);
    return true;
}

// Records the attempt, starts the given program detached and asks this one to quit. Starting means
// only that the process was created, not that the new version works.
bool AtualizadorApp::reabrir(const QString& programa, const QStringList& argumentos, QString* erro)
{
    QSettings config;
    // Kept to undo the record if nothing starts. An invalid value means that the key did not
    // exist, and it must then be absent again, not present and empty.
    const QVariant tentadaAntes = config.value(CHAVE_VERSAO_TENTADA);
    const QVariant avisadoAntes = config.value(CHAVE_LACO_AVISADO);
    if (!versaoTentada.isEmpty()) {
        config.setValue(CHAVE_VERSAO_TENTADA, versaoTentada);
        config.remove(CHAVE_LACO_AVISADO);
        // Written to disk before the launch, because the new process may read these settings while
        // this one is still closing.
        config.sync();
    }
    QProcess processo;
    processo.setProgram(programa);
    processo.setArguments(argumentos);
    if (!processo.startDetached()) {
        // Nada foi reaberto: a contabilidade volta ao que era, senão a próxima
        // entrada acusaria uma troca que não houve.
        if (!versaoTentada.isEmpty()) {
            if (tentadaAntes.isValid())
                config.setValue(CHAVE_VERSAO_TENTADA, tentadaAntes);
            else
                config.remove(CHAVE_VERSAO_TENTADA);
            if (avisadoAntes.isValid())
                config.setValue(CHAVE_LACO_AVISADO, avisadoAntes);
            config.sync();
        }
        if (erro) {
            const QString porque = processo.errorString();
            *erro = porque.isEmpty() ? tr("Não foi possível iniciar %1.").arg(programa)
                                     : tr("Não foi possível iniciar %1: %2").arg(programa, porque);
        }
        return false;
    }
    // quit only asks the event loop to end; control still returns, so the callers can delete the
    // previous copy afterwards.
    QCoreApplication::quit();
    return true;
}

}
