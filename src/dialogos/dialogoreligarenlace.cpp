/*
 * Asks which end of a link should leave and keeps the answer in ponta. Each of the two exit
 * buttons stores its end and accepts; cancelling stores nothing. The caller runs the dialog and
 * then reads pontaQueSai().
 */
#include "dialogos/dialogoreligarenlace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/mapa.h"
#include "nucleo/tema.h"

namespace zarn {

DialogoReligarEnlace::DialogoReligarEnlace(const Mapa& mapa, const Enlace& enlace, const Tema& tema, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("religarEnlace"));
    setWindowTitle(tr("Religar enlace"));
    setStyleSheet(tema.folhaDeEstilo());
    auto* caixa = new QVBoxLayout(this);
    caixa->setContentsMargins(16, 14, 16, 14);
    caixa->setSpacing(10);
    auto* pergunta = new QLabel(tr("Qual equipamento SAI do enlace?"), this);
    pergunta->setWordWrap(true);
    caixa->addWidget(pergunta);
    auto* nota = new QLabel(tr("O outro fica onde está, e o histórico de consumo é preservado."), this);
    nota->setWordWrap(true);
    nota->setObjectName(QStringLiteral("suave"));
    caixa->addWidget(nota);
    // A node absent from the map comes back as null, and its button then reads Sai “?”. The lambda
    // holds mapa by reference and is used only inside the constructor.
    auto nome = [&mapa](const QString& chave) {
        const No* no = mapa.no(chave);
        return no ? no->nome : QStringLiteral("?");
    };
    auto* linha = new QHBoxLayout;
    auto* saiOrigem = new QPushButton(tr("Sai “%1”").arg(nome(enlace.origem)), this);
    auto* saiDestino = new QPushButton(tr("Sai “%1”").arg(nome(enlace.destino)), this);
    auto* cancelar = new QPushButton(tr("Cancelar"), this);
    linha->addWidget(saiOrigem);
    linha->addWidget(saiDestino);
    linha->addWidget(cancelar);
    caixa->addLayout(linha);
    connect(saiOrigem, &QPushButton::clicked, this, [this] {
        // Set before accept(), so the answer is in place by the time anyone reacts to the accepted
        // result.
        ponta = QStringLiteral("origem");
        accept();
    });
    connect(saiDestino, &QPushButton::clicked, this, [this] {
        ponta = QStringLiteral("destino");
        accept();
    });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

}
