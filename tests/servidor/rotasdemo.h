#pragma once

// As rotas de demonstração de cada tela ficam num arquivo próprio, para cada
// área crescer sem mexer nas outras. Cada função registra as suas rotas no
// servidor (ServidorDemo é amigo delas: usam o mapa e o cadastro em memória)
// e guarda o estado que só ela usa junto dos próprios manipuladores.
namespace zarn::teste {

class ServidorDemo;

// A ficha do dispositivo: identificação, estado, inventário, interfaces, Wi-Fi, memória da IA.
void registrarDemoFicha(ServidorDemo& demo);
// O consumo dos enlaces e a conversa com o agente de IA de cada dispositivo.
void registrarDemoAgente(ServidorDemo& demo);
// O painel e a tela do próprio servidor.
void registrarDemoPainel(ServidorDemo& demo);
// A hierarquia (estados, cidades, empresas, salas) e as cidades.
void registrarDemoHierarquia(ServidorDemo& demo);
// Redes, topologia, permissões, dispositivos, objetos e plantas das salas.
void registrarDemoCadastros(ServidorDemo& demo);
// Usuários, perfis, configurações, senha própria, backups e retenção.
void registrarDemoAdministracao(ServidorDemo& demo);
// Atualizações do servidor, vigia da IA e políticas.
void registrarDemoVigia(ServidorDemo& demo);
// E-mails, contas de e-mail e WhatsApp.
void registrarDemoComunicacao(ServidorDemo& demo);

} // namespace zarn::teste
