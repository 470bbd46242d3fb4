/*
 * Turns a server response about a device into a status line, a read-only summary and the state of
 * the button that asks for a new recognition. aplicar() recomputes all of it from each response
 * and returns what the caller needs to know about progress and refusal. m_recebida flips on the
 * first response and separates "still loading" from "nothing there yet".
 */
#include "ficha/abamemoriaia.h"
#include "nucleo/textopuro.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zarn {

AbaMemoriaIa::AbaMemoriaIa(QWidget* parent) : QWidget(parent)
{
    auto* caixa = new QVBoxLayout(this);
    rotuloMemoriaIa = new QLabel(tr("carregando…"), this);
    rotuloMemoriaIa->setWordWrap(true);
    // Plain text because the label can show an error message from the server, which must not be
    // interpreted as markup.
    rotuloMemoriaIa->setTextFormat(Qt::PlainText);
    textoMemoriaIa = new QPlainTextEdit(this);
    textoMemoriaIa->setReadOnly(true);
    caixa->addWidget(rotuloMemoriaIa);
    caixa->addWidget(textoMemoriaIa, 1);
    auto* linha = new QHBoxLayout;
    botaoReconhecer = new QPushButton(tr("Reconhecer com IA"), this);
    // Só a resposta da memória decide o botão: antes dela não se sabe se pode.
    botaoReconhecer->setEnabled(false);
    rotuloReconhecer = new QLabel(this);
    rotuloReconhecer->setObjectName(QStringLiteral("suave"));
    rotuloReconhecer->setWordWrap(true);
    rotuloReconhecer->setTextFormat(Qt::PlainText);
    rotuloReconhecer->hide();
    linha->addWidget(botaoReconhecer);
    linha->addWidget(rotuloReconhecer, 1);
    linha->addStretch();
    caixa->addLayout(linha);
}

// After the first response a failure changes nothing here, so the last known state stays visible.
void AbaMemoriaIa::falhouSeEsperando(const QString& texto)
{
    if (!m_recebida)
        rotuloMemoriaIa->setText(texto);
}

AbaMemoriaIa::Situacao AbaMemoriaIa::aplicar(const QJsonObject& r, bool podeEditar)
{
    // Missing objects or fields read as empty strings and false. An empty response therefore ends
    // in the "no SSH access" text with the button disabled.
    const QJsonObject d = r.value(QStringLiteral("dispositivo")).toObject();
    const QJsonObject acoes = r.value(QStringLiteral("acoes")).toObject();
    const QString estado = d.value(QStringLiteral("reconhecimento")).toString();
    const QString memoria = d.value(QStringLiteral("memoria_ia")).toString();
    const QString erro = d.value(QStringLiteral("reconhecimento_erro")).toString().trimmed();
    const bool temSsh = d.value(QStringLiteral("tem_ssh")).toBool();
    const bool temEndereco = !d.value(QStringLiteral("endereco")).toString().trimmed().isEmpty();
    const QString motivo = acoes.value(QStringLiteral("motivo_reconhecer")).toString().trimmed();

    const bool rodando = estado == QLatin1String("EM_ANDAMENTO");
    const bool pronto = temEndereco && temSsh;
    // A refusal needs all three: the key present, a value other than true, and a reason to show.
    // With "reconhecer" false and a blank reason, recusado stays false and the other conditions
    // decide the button.
    const bool recusado = acoes.contains(QStringLiteral("reconhecer"))
                          && acoes.value(QStringLiteral("reconhecer")) != QJsonValue(true) && !motivo.isEmpty();

    QString texto;
    // The order sets the priority: running, then error, then missing requirements, then the
    // summary. A device without SSH whose last run failed shows the error, not the SSH hint.
    if (rodando)
        texto = tr("Reconhecimento EM ANDAMENTO no servidor… (atualiza a cada 5 s)");
    else if (estado == QLatin1String("ERRO") && !erro.isEmpty())
        texto = tr("O último reconhecimento terminou em erro: %1").arg(erro);
    else if (estado == QLatin1String("ERRO"))
        texto = tr("O último reconhecimento terminou em ERRO — confira SSH e credenciais do equipamento.");
    else if (!pronto && temSsh)
        texto = tr("Sem endereço cadastrado: o reconhecimento precisa de um IP ou host para conectar.");
    else if (!pronto)
        texto = tr("Este dispositivo está sem “Acesso por SSH”: o reconhecimento lê a configuração por SSH, no servidor.");
    else if (!memoria.isEmpty())
        texto = tr("Memória cognitiva (IA) — resumo escrito pela IA sobre este equipamento:");
    else
        texto = tr("Nenhum reconhecimento feito ainda.");
    rotuloMemoriaIa->setText(texto);
    if (!m_recebida) {
        m_recebida = true;
        textoMemoriaIa->setPlaceholderText(
            tr("Nenhum reconhecimento ainda. “Reconhecer com IA” conecta no equipamento por SSH (no servidor), lê a "
               "configuração e escreve um resumo aqui."));
    }
    // Setting the text again would reset the cursor and scroll position, so a repeated response
    // with the same summary leaves the reader where they were.
    if (textoMemoriaIa->toPlainText() != memoria)
        textoMemoriaIa->setPlainText(memoria);

    botaoReconhecer->setEnabled(!rodando && pronto && !recusado && podeEditar);
    // Explains the most basic obstacle first: without edit permission, the server's reason and the
    // missing requirements are not mentioned in the tooltip.
    if (!podeEditar)
        botaoReconhecer->setToolTip(tr("Seu perfil não pede reconhecimento: é preciso poder editar dispositivos."));
    else if (recusado)
        botaoReconhecer->setToolTip(dicaLiteral(motivo));
    else if (pronto)
        botaoReconhecer->setToolTip(tr("Conecta por SSH (no servidor), lê a configuração e reescreve o resumo."));
    else
        botaoReconhecer->setToolTip(tr("Requer “Acesso por SSH” ativo e endereço definido no cadastro."));
    rotuloReconhecer->setText(recusado ? motivo : QString());
    rotuloReconhecer->setVisible(recusado);
    return {rodando, recusado};
}

}
