#include "ficha/fichadispositivo.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "nucleo/clienteapi.h"

namespace zarn {

FichaDispositivo::FichaDispositivo(ClienteApi* api, const No& no, const Tema& tema, QWidget* parent)
    : QDialog(parent), m_api(api), m_no(no), m_tema(tema)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_no.nome);
    resize(900, 640);
    m_cabecalho = new QLabel(this);
    m_cabecalho->setTextFormat(Qt::PlainText);
    m_abas = new QTabWidget(this);
    const QList<QPair<Aba, QString>> abas = {
        {Aba::Geral, tr("Geral")},         {Aba::Interfaces, tr("Interfaces")},
        {Aba::Ip, tr("IP")},               {Aba::Rotas, tr("Rotas")},
        {Aba::Wifi, tr("WiFi")},           {Aba::Historico, tr("Histórico")},
        {Aba::Assistente, tr("Assistente de IA")}, {Aba::MemoriaIa, tr("Memória IA")},
        {Aba::Consumo, tr("Consumo")},
    };
    for (const auto& [chave, titulo] : abas)
        m_abaPorChave.insert(int(chave), m_abas->addTab(new QWidget(m_abas), titulo));
    auto* caixa = new QVBoxLayout(this);
    caixa->addWidget(m_cabecalho);
    caixa->addWidget(m_abas, 1);
    definirTema(tema);
    pintarCabecalho();
}

void FichaDispositivo::definirTema(const Tema& tema)
{
    m_tema = tema;
    pintarCabecalho();
}

void FichaDispositivo::aplicarEstado(const Estado& estado)
{
    m_estado = estado;
    m_temEstado = true;
    pintarCabecalho();
}

void FichaDispositivo::pintarCabecalho()
{
    QColor cor = m_tema.neutro;
    QString texto = tr("sem dado (o Coletor pode estar parado)");
    if (m_temEstado && !m_estado.status.isEmpty()) {
        const bool online = m_estado.status == QLatin1String("online");
        texto = online ? tr("online") : tr("OFFLINE");
        cor = online ? m_tema.sucesso : m_tema.erro;
    }
    m_cabecalho->setText(texto);
    m_cabecalho->setStyleSheet(QStringLiteral("color: %1;").arg(cor.name()));
}

void FichaDispositivo::perguntarAIa(const QString&)
{
    mostrarAba(Aba::Assistente);
}

void FichaDispositivo::mostrarAba(Aba chave)
{
    const int indice = m_abaPorChave.value(int(chave), -1);
    if (indice >= 0 && indice < m_abas->count())
        m_abas->setCurrentIndex(indice);
}

FichaDispositivo::Aba FichaDispositivo::abaAtual() const
{
    return Aba(m_abaPorChave.key(m_abas->currentIndex(), 0));
}

}
